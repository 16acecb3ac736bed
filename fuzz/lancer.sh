#!/usr/bin/env bash
# Runs each fuzz target of the build tree for a given time from its committed corpus.
# lancer.sh <build tree> <seconds per target> <workers per target> [target...]
set -uo pipefail
arbre=$(cd "$1" && pwd) duree=$2 travailleurs=$3
shift 3
racine=$(cd "$(dirname "$0")" && pwd)
cibles=("$@")
if [ ${#cibles[@]} -eq 0 ]; then
  cibles=($(ls "$racine/corpus"))
fi
echec=0
for cible in "${cibles[@]}"; do
  programme="$arbre/fuzz/fuzz_$cible"
  [ -x "$programme" ] || { echo "Cible inconnue : $cible" >&2; exit 2; }
  nouveaux="$arbre/corpus/$cible" trouvailles="$arbre/trouvailles/$cible"
  mkdir -p "$nouveaux" "$trouvailles"
  dictionnaire=()
  dict="$racine/dictionnaires/$cible.dict"
  [ -f "$dict" ] || dict="$racine/dictionnaires/json.dict"
  dictionnaire=(-dict="$dict")
  echo "== $cible : $duree s, $travailleurs travailleur(s)"
  # New inputs go to the first folder; the committed corpus is only read. Fork mode goes on after
  # a crash, so that one known fault does not end the run; every crash is kept.
  (cd "$arbre" && "$programme" "$nouveaux" "$racine/corpus/$cible" "${dictionnaire[@]}" \
    -max_total_time="$duree" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -fork="$travailleurs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$trouvailles/" -print_final_stats=1 >"$arbre/$cible.log" 2>&1)
  code=$?
  # The runs: fork mode reports its running total ("#<runs>: cov: …"), a single process its last line
  # ("#<runs> DONE …"). The findings are the inputs kept in the findings folder.
  executions=$(grep -oE "^#[0-9]+(:| +DONE)" "$arbre/$cible.log" | tail -1 | tr -dc '0-9')
  trouvees=$(ls -A "$trouvailles" | wc -l)
  echo "   exécutions : ${executions:-?}, trouvailles : $trouvees"
  if [ $code -ne 0 ] || [ "$trouvees" -ne 0 ] || [ -z "$executions" ]; then
    echo "   trouvailles dans $trouvailles (journal : $arbre/$cible.log)"
    echec=1
  fi
done
exit $echec
