# Builds one layering probe and checks the outcome: a probe that must fail has to fail because
# the include it names was not found, not for some other reason.
#   cmake -DBUILD_DIR=... -DTARGET=... -DEXPECT=fail|build -DHEADER=... -P check-probe.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECT STREQUAL "build")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build:\n${output}")
  endif()
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} built, but ${HEADER} lies outside the folders its library may use")
  endif()
  string(FIND "${output}" "${HEADER}: No such file or directory" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${TARGET} failed for another reason than the missing ${HEADER}:\n${output}")
  endif()
endif()
message(STATUS "${TARGET}: ${EXPECT} as expected")
