# The training run of the profile-guided build: fresh counts from one
# `brennik-tool bench` of the instrumented tool (old counts would be added to).
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${RUN})
execute_process(COMMAND ${TOOL} bench ${DEPTH} WORKING_DIRECTORY ${RUN} OUTPUT_FILE ${RUN}/bench.txt
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "brennik-tool bench ${DEPTH} failed (${status}); see ${RUN}/bench.txt")
endif()
file(TOUCH ${STAMP})
