# Writes the translators' template: every text a user reads, from the
# program's resources (rescomp --pot: strings, key list, dialog forms,
# usage text) and from its sources (xgettext: the texts passed to
# translated() and translatable()).
#   cmake -DRESCOMP=rescomp -DSOURCE=repo -DWORK=dir -DOUTPUT=file.pot [-DCOMPARE=file] [-DMERGE=ON] -P MakeTemplate.cmake
# With -DMERGE=ON the catalogues in resources/po take the template's new
# texts (msgmerge), so that a new string reaches every catalogue.
find_program(XGETTEXT xgettext REQUIRED)
find_program(MSGCAT msgcat REQUIRED)
find_program(MSGMERGE msgmerge REQUIRED)
get_filename_component(WORK ${WORK} ABSOLUTE)
get_filename_component(OUTPUT ${OUTPUT} ABSOLUTE)
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${RESCOMP} ${SOURCE}/resources/resources.txt ${WORK}/resources.pot --pot
  COMMAND_ERROR_IS_FATAL ANY)
file(GLOB_RECURSE sources RELATIVE ${SOURCE}/src ${SOURCE}/src/*.cpp ${SOURCE}/src/*.h)
list(SORT sources)
execute_process(COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --omit-header --no-wrap
    -k -ktranslated:1,1t -ktranslated:1c,2,2t -ktranslatable:1,1t -ktranslatable:1c,2,2t -o ${WORK}/sources.pot ${sources}
  WORKING_DIRECTORY ${SOURCE}/src COMMAND_ERROR_IS_FATAL ANY)
set(parts ${WORK}/resources.pot)
if(EXISTS ${WORK}/sources.pot)
  list(APPEND parts ${WORK}/sources.pot)
endif()
execute_process(COMMAND ${MSGCAT} --use-first --no-wrap -o ${OUTPUT} ${parts} COMMAND_ERROR_IS_FATAL ANY)
# With -DCOMPARE=file the template made must hold the texts of that file,
# no more and no fewer: the catalogues were made from the program's texts
# as they are. Their order and places in the sources may move.
if(COMPARE)
  find_program(MSGCMP msgcmp REQUIRED)
  foreach(pair IN ITEMS "${OUTPUT};${COMPARE}" "${COMPARE};${OUTPUT}")
    list(GET pair 0 def)
    list(GET pair 1 ref)
    execute_process(COMMAND ${MSGCMP} --use-untranslated ${def} ${ref} RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${COMPARE} does not hold the texts of the program as they are: "
        "run `cmake --build build --target catalogues` and translate what it marks")
    endif()
  endforeach()
endif()
if(MERGE)
  file(GLOB catalogues ${SOURCE}/resources/po/*.po)
  foreach(po ${catalogues})
    execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --no-wrap --no-fuzzy-matching ${po} ${OUTPUT}
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
