# Checks that every source compiled in a unity batch also compiles alone (includes what it uses): a
# batch hides a missing include when an earlier file of the batch has it. Reads the build tree's
# compile database, and for each batch compiles each of its sources by itself with the batch's own
# command (same compiler, flags, definitions and include paths), syntax only.
#   cmake -DARBRE=<built tree> [-DJOBS=<n>] -P outils/sources_seules.cmake
# `make test` runs it once the tree is built (generated headers and moc files must exist). The
# sources are those of the batches the tree has now, so a new file is checked as soon as a batch
# takes it; sources compiled outside batches were compiled alone by the build itself. A source whose
# headers did not change since it last passed in this tree is not compiled again, nor, through the
# compiler cache, one that passed in another clone. Fails with the compiler's errors.

cmake_minimum_required(VERSION 3.25)

if(NOT ARBRE)
  message(FATAL_ERROR "ARBRE: the build tree to check")
endif()
get_filename_component(ARBRE "${ARBRE}" ABSOLUTE)
set(base "${ARBRE}/compile_commands.json")
if(NOT EXISTS "${base}")
  message(FATAL_ERROR "${base} is missing: configure the tree first")
endif()
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
find_program(NINJA ninja REQUIRED)
# Through the compiler cache when the build has one (as the build does): a source that did not
# change since it passed, headers and flags included, costs a cache look-up.
find_program(CCACHE ccache)

file(READ "${base}" commandes)
string(JSON nombre LENGTH "${commandes}")
set(dossier "${ARBRE}/sources_seules")
file(MAKE_DIRECTORY "${dossier}")

# Ninja's own escapes: `$` in a command, and `$`, `:` and spaces in a path.
function(echapper_chemin sortie chemin)
  string(REPLACE "$" "$$" chemin "${chemin}")
  string(REPLACE ":" "$:" chemin "${chemin}")
  string(REPLACE " " "$ " chemin "${chemin}")
  set(${sortie} "${chemin}" PARENT_SCOPE)
endfunction()

set(ninja "rule seul\n  command = cd $dossier && $commande -fsyntax-only -MD -MF $out.d -MT $out $source && touch $out\n  depfile = $out.d\n  deps = gcc\n  description = Seul : $source\n\n")
set(sources 0)
set(i 0)
while(i LESS nombre)
  string(JSON lot GET "${commandes}" ${i} file)
  math(EXPR i "${i} + 1")
  if(NOT lot MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx$" OR NOT EXISTS "${lot}")
    continue()
  endif()
  math(EXPR n "${i} - 1")
  string(JSON repertoire GET "${commandes}" ${n} directory)
  string(JSON commande ERROR_VARIABLE sans GET "${commandes}" ${n} command)
  if(sans)
    message(FATAL_ERROR "${lot}: the compile database gives no command string")
  endif()
  # The batch's command without its output and its input: `-o <object> -c <batch>`.
  string(REGEX REPLACE " -o [^ ]+ -c [^ ]+$" "" commande "${commande}")
  if(CCACHE)
    string(PREPEND commande "${CCACHE} ")
  endif()
  string(REPLACE "$" "$$" commande "${commande}")
  file(STRINGS "${lot}" inclusions REGEX "^#include \"")
  foreach(ligne ${inclusions})
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${ligne}")
    string(MD5 cle "${lot}|${source}")
    echapper_chemin(sortie "${dossier}/${cle}")
    echapper_chemin(entree "${source}")
    string(REPLACE "$" "$$" source_commande "${source}")
    string(APPEND ninja "build ${sortie}: seul ${entree}\n  dossier = ${repertoire}\n  commande = ${commande}\n  source = ${source_commande}\n")
    math(EXPR sources "${sources} + 1")
  endforeach()
endwhile()

# Written only when it changes, so that ninja keeps what passed.
set(ancien "")
if(EXISTS "${dossier}/build.ninja")
  file(READ "${dossier}/build.ninja" ancien)
endif()
if(NOT ancien STREQUAL ninja)
  file(WRITE "${dossier}/build.ninja" "${ninja}")
endif()
message(STATUS "Sources compilées seules : ${sources} (sources des lots d’unité)")
if(sources EQUAL 0)
  return()
endif()
execute_process(COMMAND "${NINJA}" -C "${dossier}" -j ${JOBS} -k 0 RESULT_VARIABLE echec)
if(echec)
  message(FATAL_ERROR "Une source ne compile pas seule (voir l’erreur ci-dessus) : elle doit inclure ce qu’elle utilise.")
endif()
