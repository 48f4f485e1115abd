# Builds one manual page and its gzip file (what Debian installs).
#   cmake -DAWK_SCRIPT=... -DINPUT=README.md  (generated page) or -DPAGE=page.1 (ready page)
#         -DVERSION=... -DDATE=... -DOUTPUT=tarvex-calc.1 -P make_man.cmake
if(AWK_SCRIPT)
  execute_process(
    COMMAND awk -v version=${VERSION} -v date=${DATE} -f ${AWK_SCRIPT} ${INPUT}
    OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})  # no half page for the next build to take as done
    message(FATAL_ERROR "cannot write ${OUTPUT} from ${INPUT}: ${status}")
  endif()
endif()
# -n: no name or time stamp inside, so the same page gives the same bytes.
execute_process(
  COMMAND gzip -9 -n -c ${OUTPUT}
  OUTPUT_FILE ${OUTPUT}.gz
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot compress ${OUTPUT}: ${status}")
endif()
