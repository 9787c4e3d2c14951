# Runs davrinex-export.exe (under the emulator, Wine) on a log: a PNG
# sequence of one second at 10 fps, then the same as raw frames on standard
# output, and checks the files and the byte count; the looks that need cairo,
# a video without ffmpeg.exe and --onto are usage errors there.
#   cmake -DEXE=... -DEMULATOR="env;...;wine" -DLOG=... -DWORK=... -P exe_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${EMULATOR} "${EXE}" "${LOG}" -o "${WORK}/f_%02d.png" --to 1 --fps 10
                        --background transparent -q
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "PNG sequence: exit ${status}: ${errors}")
endif()
file(GLOB frames "${WORK}/f_*.png")
list(LENGTH frames count)
if(NOT count EQUAL 10)
  message(FATAL_ERROR "PNG sequence: ${count} frames, not 10")
endif()
file(READ "${WORK}/f_00.png" head LIMIT 26 HEX)
if(NOT head MATCHES "^89504e470d0a1a0a0000000d4948445200000[0-9a-f]+0806$")
  message(FATAL_ERROR "f_00.png is no 8-bit RGBA PNG: ${head}")
endif()

execute_process(COMMAND ${EMULATOR} "${EXE}" "${LOG}" -o - --to 1 --fps 10 -q
                OUTPUT_FILE "${WORK}/raw" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "raw frames: exit ${status}: ${errors}")
endif()
file(SIZE "${WORK}/raw" size)
math(EXPR expected "10 * 637 * 210 * 4")
if(NOT size EQUAL expected)
  message(FATAL_ERROR "raw frames: ${size} bytes, not ${expected}")
endif()

# Videos are written by ffmpeg.exe (tests/win32/export_video.sh); without
# one beside the exe or on PATH a usage error says where it was looked for.
execute_process(COMMAND ${EMULATOR} "${EXE}" "${LOG}" -o "${WORK}/a.mp4" -q
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors MATCHES "found neither beside davrinex-export.exe")
  message(FATAL_ERROR "video: exit ${status}: ${errors}")
endif()

# The looks drawn with cairo are not in this build: a usage error says so.
foreach(option "--style;sticks" "--width;1000")
  execute_process(COMMAND ${EMULATOR} "${EXE}" "${LOG}" -o "${WORK}/g_%02d.png" ${option} -q
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 1 OR NOT errors MATCHES "draws only the window's look at whole scales")
    message(FATAL_ERROR "${option}: exit ${status}: ${errors}")
  endif()
endforeach()

# Compositing onto a video goes through ffmpeg.exe with the offset given:
# pairing by the clocks needs the zone database, which this build has not.
# A usage error that says so, before any video is looked at, and no file.
execute_process(COMMAND ${EMULATOR} "${EXE}" "${LOG}" --onto "${WORK}/dvr.mp4" -o "${WORK}/b.mp4" -q
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors MATCHES "--onto: the Windows build cannot pair logs and videos by their clocks")
  message(FATAL_ERROR "--onto: exit ${status}: ${errors}")
endif()
if(EXISTS "${WORK}/b.mp4")
  message(FATAL_ERROR "--onto left ${WORK}/b.mp4")
endif()
# And so is --sync.
execute_process(COMMAND ${EMULATOR} "${EXE}" "${LOG}" --onto "${WORK}/dvr.mp4" -o "${WORK}/b.mp4"
                        --sync clock --log-tz +02:00 -q
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors MATCHES "--sync: the Windows build cannot pair logs and videos by their clocks")
  message(FATAL_ERROR "--sync: exit ${status}: ${errors}")
endif()
# And the sync by the video's motion, which needs FFmpeg's libraries too.
execute_process(COMMAND ${EMULATOR} "${EXE}" "${LOG}" --onto "${WORK}/dvr.mp4" -o "${WORK}/b.mp4"
                        --sync motion -q
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors MATCHES "--sync motion: the Windows build cannot measure the video's motion")
  message(FATAL_ERROR "--sync motion: exit ${status}: ${errors}")
endif()
