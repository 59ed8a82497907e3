# Cross build for Windows with Debian's mingw-w64, shared by the two
# toolchain files beside it; they set BRENNIK_MINGW_TRIPLE and the processor.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${BRENNIK_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BRENNIK_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${BRENNIK_MINGW_TRIPLE}-windres)

# Headers and libraries come from the cross environment only; programs run
# during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${BRENNIK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
