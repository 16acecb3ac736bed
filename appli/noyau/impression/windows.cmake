# The Windows print spooler code is compiled here for Windows too, with the MinGW-w64 compiler, so
# that its calls are checked against winspool.h on every test build (it only runs on Windows).
if(NOT BRASTO_TESTS)
  return()
endif()
find_program(BRASTO_MINGW_CXX x86_64-w64-mingw32-g++ REQUIRED)

set(SPOULEUR_WINDOWS_DOSSIER ${CMAKE_CURRENT_BINARY_DIR}/spouleur_windows)
set(SPOULEUR_WINDOWS_OBJETS)
foreach(source spouleur spouleur_systeme texte_ticket)
  set(objet ${SPOULEUR_WINDOWS_DOSSIER}/${source}.obj)
  add_custom_command(
    OUTPUT ${objet}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SPOULEUR_WINDOWS_DOSSIER}
    COMMAND ${BRASTO_MINGW_CXX} -std=c++20 -Wall -Wextra -Wno-unused-parameter -I${CMAKE_SOURCE_DIR}/appli
            -MD -MF ${objet}.d -c ${CMAKE_CURRENT_LIST_DIR}/${source}.cpp -o ${objet}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${source}.cpp
    DEPFILE ${objet}.d
    COMMENT "Compilation pour Windows : ${source}.cpp"
    VERBATIM)
  list(APPEND SPOULEUR_WINDOWS_OBJETS ${objet})
endforeach()
# Linked as a DLL, so that every function the spooler code needs is found on Windows.
add_custom_command(
  OUTPUT ${SPOULEUR_WINDOWS_DOSSIER}/spouleur.dll
  COMMAND ${BRASTO_MINGW_CXX} -shared -static-libgcc -static-libstdc++ -o ${SPOULEUR_WINDOWS_DOSSIER}/spouleur.dll
          ${SPOULEUR_WINDOWS_OBJETS}
  DEPENDS ${SPOULEUR_WINDOWS_OBJETS}
  COMMENT "Édition de liens pour Windows : spouleur.dll"
  VERBATIM)
add_custom_target(spouleur_windows ALL DEPENDS ${SPOULEUR_WINDOWS_DOSSIER}/spouleur.dll)
