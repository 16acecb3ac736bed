#!/usr/bin/env bash
# `make run`: starts the fake venue server on 127.0.0.1, then the application built against it
# (its address and its test authority are settings of the demo build only), and stops the server
# when the application exits. Usage: outils/demo.sh <build folder> <port>
set -euo pipefail
construction=$(cd "$1" && pwd)
port=$2
dossier="$construction/demo"
mkdir -p "$dossier/donnees" "$dossier/config" "$dossier/documents"

# The demo keeps its secure store and its database in its own folders, apart from the user's.
export XDG_DATA_HOME="$dossier/donnees" XDG_CONFIG_HOME="$dossier/config"
echo "XDG_DOCUMENTS_DIR=\"$dossier/documents\"" > "$dossier/config/user-dirs.dirs"

rm -f "$dossier/autorite.pem"
"$construction/tests/serveur/serveur-factice" --port "$port" --dossier "$dossier" > "$dossier/serveur.txt" 2>&1 &
serveur=$!
arreter() { kill "$serveur" 2>/dev/null || true; wait "$serveur" 2>/dev/null || true; }
trap arreter EXIT INT TERM

for _ in $(seq 100); do
  grep -q "^Équipe" "$dossier/serveur.txt" 2>/dev/null && break
  kill -0 "$serveur" 2>/dev/null || { cat "$dossier/serveur.txt"; echo "Le serveur factice n’a pas démarré."; exit 1; }
  sleep 0.1
done
cat "$dossier/serveur.txt"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran : Brasto s’ouvre sur un affichage virtuel (xvfb-run). Ctrl+C pour l’arrêter."
  xvfb-run -a -s "-screen 0 1280x800x24" "$construction/host/brasto" || true
else
  "$construction/host/brasto" || true
fi
