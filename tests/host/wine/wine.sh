#!/usr/bin/env bash
# The Wine of the Windows host's tests, shared by them through CTest fixtures:
#   wine.sh demarrer <dossier>: a virtual display (Xvfb), the Wine prefix of this build tree
#     (created once, then reused) and a Wine server kept running until `arreter`; writes the
#     display's name to <dossier>/affichage.
#   wine.sh arreter <dossier>: stops the Wine server and the display.
set -euo pipefail
action=$1
dossier=$2
mkdir -p "$dossier"
export WINEPREFIX="$dossier/prefixe" WINEDEBUG=-all
journal="$dossier/wine.log"

arreter() {
  wineserver -k >>"$journal" 2>&1 || true
  if [ -f "$dossier/xvfb.pid" ]; then
    kill "$(cat "$dossier/xvfb.pid")" 2>/dev/null || true
    rm -f "$dossier/xvfb.pid"
  fi
}

case "$action" in
  demarrer)
    arreter # what an interrupted run left behind
    : >"$dossier/affichage.tmp"
    # The display picks a free number and writes it on descriptor 3.
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$dossier/affichage.tmp" >>"$journal" 2>&1 &
    echo $! >"$dossier/xvfb.pid"
    for _ in $(seq 100); do
      [ -s "$dossier/affichage.tmp" ] && break
      sleep 0.1
    done
    [ -s "$dossier/affichage.tmp" ] || { echo "Xvfb n’a pas démarré (voir $journal)" >&2; exit 1; }
    export DISPLAY=":$(tr -d '\n' <"$dossier/affichage.tmp")"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "Création du préfixe Wine $WINEPREFIX"
      # Without the .NET and HTML engines, which Wine would offer to download.
      # Without 32-bit Wine, wineboot reports the 32-bit helpers it cannot start: not needed here.
      WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >>"$journal" 2>&1 </dev/null || true
      wineserver -w
      [ -f "$WINEPREFIX/system.reg" ] || { echo "Le préfixe Wine n’a pas été créé (voir $journal)" >&2; arreter; exit 1; }
    fi
    # The server and Wine's own processes live until `arreter`, so each test starts at once.
    wineserver -p >>"$journal" 2>&1 </dev/null
    wineboot >>"$journal" 2>&1 </dev/null || true
    echo "$DISPLAY" >"$dossier/affichage"
    echo "Wine prêt sur l’affichage $DISPLAY"
    ;;
  arreter)
    arreter
    ;;
  *)
    echo "usage : wine.sh demarrer|arreter <dossier>" >&2
    exit 64
    ;;
esac
