# Writes one shell's completion script by running the built relvet:
#   cmake -DRELVET=path/to/relvet -DSHELL_NAME=bash -DOUTPUT=file -P completion_script.cmake
execute_process(COMMAND ${RELVET} completion ${SHELL_NAME}
                OUTPUT_FILE ${OUTPUT}.tmp RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "relvet completion ${SHELL_NAME} failed: ${rc}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
