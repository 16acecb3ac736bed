#!/usr/bin/env bash
# `make fenetre`: opens one more device window against the demo that `make run` is running. Each
# window is a device of its own: its secure store, configuration and documents folder (so its
# database) under <build folder>/demo/appareil-<n>, kept between runs like the first window's. The
# window takes the lowest number no other open window holds, so the same windows find their
# pairings again at the next demo. Usage: outils/fenetre.sh <build folder>
set -euo pipefail
construction=$(cd "$1" && pwd)
demo="$construction/demo"
if [ ! -p "$demo/commandes" ]; then
  echo "La démo ne tourne pas : lancez d’abord « make run », puis « make fenetre » dans un autre terminal."
  exit 1
fi

# The folder of the lowest number free; the lock is held as long as the window is open.
n=2
while :; do
  dossier="$demo/appareil-$n"
  mkdir -p "$dossier"
  exec 9> "$dossier/verrou"
  flock -n 9 && break
  exec 9>&-
  n=$((n + 1))
done
mkdir -p "$dossier/donnees" "$dossier/config" "$dossier/documents"
export XDG_DATA_HOME="$dossier/donnees" XDG_CONFIG_HOME="$dossier/config"
echo "XDG_DOCUMENTS_DIR=\"$dossier/documents\"" > "$dossier/config/user-dirs.dirs"

# Without a display of its own, the window joins the virtual display of the first one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ ! -f "$demo/affichage" ]; then
    echo "Aucun écran, et l’affichage virtuel de la démo est introuvable."
    exit 1
  fi
  # shellcheck disable=SC1091
  . "$demo/affichage"
  export DISPLAY XAUTHORITY
fi
echo "Appareil $n : ses données sont dans $dossier."
# Named after its number and phone-sized, each window stands to the right of the first one, the later
# ones further left, instead of covering the first window whole (a virtual display has no window
# manager to place them).
x=$(( 1280 - 430 * (n - 1) ))
[ "$x" -lt 0 ] && x=0
exec "$construction/host/brasto" -qwindowtitle "Brasto · appareil $n" -qwindowgeometry "420x800+$x+0"
