# cmake [-DRUNNER=wine] -DTOOL=scene_plan -DFRESH=out.svg -DSTORED=docs/scene-plan.svg -P check_plan.cmake
# Makes the plan afresh and fails when the stored one differs from it.
execute_process(COMMAND ${RUNNER} ${TOOL} ${FRESH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scene_plan failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH} ${STORED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${STORED} is not what scene_plan makes from the layout table now (${FRESH}).\n"
                      "Look at the new plan, then copy it over the stored one: cp ${FRESH} ${STORED}")
endif()
message(STATUS "${STORED} matches the layout table")
