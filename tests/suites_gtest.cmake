# Read by CTest as it starts: one test for each suite of a GoogleTest program (PROGRAMME), named
# <ETIQUETTE>/<suite>, run alone in a process of its own (`--gtest_filter=<suite>.*`). A process per
# suite rather than per test case: each start of a test program (the address checker, Qt) costs about
# a third of a second of CPU, more than many of its tests.
if(NOT EXISTS "${PROGRAMME}")
  message(FATAL_ERROR "Programme de tests introuvable : ${PROGRAMME}")
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAMME}" --gtest_list_tests
                OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs RESULT_VARIABLE code TIMEOUT 120)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "Liste des tests de ${PROGRAMME} illisible (${code}) :\n${sortie}${erreurs}")
endif()
# Lines of test cases may carry parameters with any character: keep the list split on lines only.
string(REPLACE ";" "," sortie "${sortie}")
string(REPLACE "[" "(" sortie "${sortie}")
string(REPLACE "]" ")" sortie "${sortie}")
string(REPLACE "\n" ";" lignes "${sortie}")
foreach(ligne IN LISTS lignes)
  # A suite's line starts in the first column and ends with its dot (and maybe a comment).
  if(ligne MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(nom "${ETIQUETTE}/${CMAKE_MATCH_1}")
    add_test("${nom}" "${PROGRAMME}" "--gtest_filter=${CMAKE_MATCH_1}.*")
    set_tests_properties("${nom}" PROPERTIES LABELS "${ETIQUETTE}" TIMEOUT 600 ENVIRONMENT "${ENVIRONNEMENT}")
  endif()
endforeach()
