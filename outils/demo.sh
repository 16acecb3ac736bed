#!/usr/bin/env bash
# `make run`: starts the fake venue server on 127.0.0.1, then the application built against it
# (its address and its test authority are settings of the demo build only), and stops the server
# when the application exits. The venue's relay box listens on a port of its own, the same at each
# run, as its address is kept by the devices. Usage: outils/demo.sh <build folder> <port> <box port>
set -euo pipefail
construction=$(cd "$1" && pwd)
port=$2
port_boitier=$3
dossier="$construction/demo"
mkdir -p "$dossier/donnees" "$dossier/config" "$dossier/documents"

# The demo keeps its secure store and its database in its own folders, apart from the user's.
export XDG_DATA_HOME="$dossier/donnees" XDG_CONFIG_HOME="$dossier/config"
echo "XDG_DOCUMENTS_DIR=\"$dossier/documents\"" > "$dossier/config/user-dirs.dirs"

# The venue is kept in $dossier/lieu.json between runs (delete it to start from the seed), and the
# certificates beside it, so that windows left open trust the server again after a restart. The lines
# typed in this terminal while the demo runs are the server's commands, passed through a FIFO.
rm -f "$dossier/commandes" "$dossier/affichage"
mkfifo "$dossier/commandes"
"$construction/tests/serveur/serveur-factice" --port "$port" --port-relais "$port_boitier" --dossier "$dossier" \
  --commandes "$dossier/commandes" > "$dossier/serveur.txt" 2>&1 &
serveur=$!
suivi=""
appli=""
arreter() {
  for p in $appli $suivi $serveur; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$dossier/commandes" "$dossier/affichage"
}
trap arreter EXIT INT TERM

for _ in $(seq 100); do
  grep -q "^Équipe" "$dossier/serveur.txt" 2>/dev/null && break
  kill -0 "$serveur" 2>/dev/null || { cat "$dossier/serveur.txt"; echo "Le serveur factice n’a pas démarré."; exit 1; }
  sleep 0.1
done
# What the server writes from now on (its answers to the commands) shows here too.
tail -n +1 -f "$dossier/serveur.txt" &
suivi=$!

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran : Brasto s’ouvre sur un affichage virtuel (xvfb-run). Ctrl+C pour l’arrêter."
  # The display is written down so that `make fenetre` opens its windows on it (they close with it).
  # shellcheck disable=SC2016
  xvfb-run -a -s "-screen 0 1280x800x24" sh -c \
    'printf "DISPLAY=%s\nXAUTHORITY=%s\n" "$DISPLAY" "$XAUTHORITY" > "$1"; exec "$2"' \
    sh "$dossier/affichage" "$construction/host/brasto" &
else
  "$construction/host/brasto" &
fi
appli=$!
echo "Tapez ici une commande du serveur (coupe, coupe-serveur, coupe-boitier, retablis, message <texte>, codes,"
echo "aide) puis Entrée. « make fenetre » dans un autre terminal ouvre un appareil de plus."

# Each line typed goes to the server until the application closes.
exec 3<> "$dossier/commandes"
while kill -0 "$appli" 2>/dev/null; do
  if read -r -t 1 ligne; then
    printf '%s\n' "$ligne" >&3
  elif [ $? -le 128 ]; then
    wait "$appli" || true # no terminal to read from: wait for the application alone
    break
  fi
done
