# Checks that every include between the layers of the program points down: a file of one layer may
# include its own layer's headers and those of the layers listed for it below, nothing else.
#   cmake -DRACINE=<source folder> -P outils/couches.cmake
# `make test` runs it as a test (tests/CMakeLists.txt). Prints each include that points up and fails.

cmake_minimum_required(VERSION 3.25)

# The layers a layer may include (besides itself).
set(MOTEUR_BAS moteur/base moteur/execution)
set(MOTEUR_ARBRE ${MOTEUR_BAS} moteur/rendu moteur/texte moteur/elements)
set(MOTEUR_SAISIE ${MOTEUR_ARBRE} moteur/gestes moteur/animation moteur/defilement moteur/saisie)
set(MOTEUR_ETAT ${MOTEUR_BAS} moteur/etat moteur/routeur)
# What the application's layers see of the engine: everything but the embedding and the harness.
set(MOTEUR_APPLI ${MOTEUR_SAISIE} ${MOTEUR_ETAT} moteur/navigation moteur/plateforme)

set(PERMIS_moteur/base)
set(PERMIS_moteur/execution moteur/base)
set(PERMIS_moteur/rendu ${MOTEUR_BAS})
set(PERMIS_moteur/texte ${MOTEUR_BAS})
set(PERMIS_moteur/etat ${MOTEUR_BAS})
set(PERMIS_moteur/plateforme ${MOTEUR_BAS})
set(PERMIS_moteur/routeur ${MOTEUR_BAS} moteur/etat)
set(PERMIS_moteur/elements ${MOTEUR_BAS} moteur/rendu moteur/texte)
set(PERMIS_moteur/gestes ${MOTEUR_ARBRE})
set(PERMIS_moteur/animation ${MOTEUR_ARBRE})
set(PERMIS_moteur/defilement ${MOTEUR_ARBRE} moteur/gestes moteur/animation)
set(PERMIS_moteur/saisie ${MOTEUR_ARBRE} moteur/gestes moteur/animation)
set(PERMIS_moteur/navigation ${MOTEUR_SAISIE} ${MOTEUR_ETAT})
set(PERMIS_moteur/integration ${MOTEUR_SAISIE} moteur/plateforme)
set(PERMIS_moteur/essai ${MOTEUR_APPLI} moteur/integration)

set(PERMIS_appli/noyau moteur/base moteur/execution moteur/plateforme)
set(PERMIS_appli/impression appli/noyau ${PERMIS_appli/noyau})
set(PERMIS_appli/theme ${MOTEUR_APPLI})
set(PERMIS_appli/ui appli/theme ${MOTEUR_APPLI})
set(PERMIS_appli/etat appli/noyau appli/impression ${MOTEUR_APPLI})
set(PERMIS_appli/ecrans appli/etat appli/ui appli/theme appli/noyau appli/impression ${MOTEUR_APPLI})
# The owner space: state and kits, nothing of the staff screens.
set(PERMIS_appli/patron appli/etat appli/ui appli/theme appli/noyau appli/impression ${MOTEUR_APPLI})
# The root (entry point, router) ties everything together.
set(PERMIS_appli/racine appli/ecrans appli/patron appli/etat appli/ui appli/theme appli/noyau
    appli/impression ${MOTEUR_APPLI} moteur/integration)

# Arrows that point up and are tolerated, one "file|included header" each: none today, and none may
# be added.
set(EXCEPTIONS)

# The layer of a file of the source tree (relative path), empty for one outside the layers.
function(couche chemin sortie)
  set(c "")
  if(chemin MATCHES "^moteur/([a-z_]+)/")
    set(c "moteur/${CMAKE_MATCH_1}")
  elseif(chemin MATCHES "^appli/noyau/impression/")
    set(c "appli/impression")
  elseif(chemin MATCHES "^appli/([a-z_]+)/")
    set(c "appli/${CMAKE_MATCH_1}")
  elseif(chemin MATCHES "^appli/[^/]+$")
    set(c "appli/racine")
  endif()
  set(${sortie} "${c}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE FICHIERS RELATIVE ${RACINE} ${RACINE}/moteur/*.h ${RACINE}/moteur/*.cpp ${RACINE}/appli/*.h
     ${RACINE}/appli/*.cpp)
set(FAUTES 0)
foreach(fichier ${FICHIERS})
  couche(${fichier} source)
  if(NOT source)
    continue()
  endif()
  get_filename_component(dossier ${fichier} DIRECTORY)
  file(STRINGS ${RACINE}/${fichier} lignes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(ligne ${lignes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inclus "${ligne}")
    # Spelled from the root, from appli/, or beside the file.
    set(cible "")
    foreach(essai "${inclus}" "appli/${inclus}" "${dossier}/${inclus}")
      if(EXISTS ${RACINE}/${essai} AND NOT IS_DIRECTORY ${RACINE}/${essai})
        couche(${essai} cible)
        break()
      endif()
    endforeach()
    if(NOT cible OR cible STREQUAL source OR "${fichier}|${inclus}" IN_LIST EXCEPTIONS)
      continue()
    endif()
    if(NOT cible IN_LIST PERMIS_${source})
      message("${fichier} : « ${inclus} » (${source} → ${cible}) n’est pas permis")
      math(EXPR FAUTES "${FAUTES} + 1")
    endif()
  endforeach()
endforeach()
if(FAUTES GREATER 0)
  message(FATAL_ERROR "${FAUTES} inclusion(s) remontent entre les couches.")
endif()
message("Les inclusions suivent les couches.")
