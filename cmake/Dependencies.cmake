# Third-party libraries, all from Debian's packages (scripts/packages.txt). Each is found once here
# so that module folders only link the imported targets.

# On Android they come from android/deps, built per ABI under $ORVELLA_ANDROID_DEPS/<ABI>
# (docs/android.md); the NDK's toolchain searches only the roots it is given.
if(ANDROID)
  if(NOT DEFINED ENV{ORVELLA_ANDROID_DEPS})
    message(FATAL_ERROR "ORVELLA_ANDROID_DEPS names no folder of the Android libraries (android/deps)")
  endif()
  set(ORVELLA_ANDROID_DEPS_PREFIX "$ENV{ORVELLA_ANDROID_DEPS}/${ANDROID_ABI}")
  list(APPEND CMAKE_FIND_ROOT_PATH ${ORVELLA_ANDROID_DEPS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${ORVELLA_ANDROID_DEPS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} "${ORVELLA_ANDROID_DEPS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
if(NOT ANDROID)
  find_package(GTest REQUIRED)
endif()
# Image tracking (engine/ar): features, homographies and pose, optical flow, webcams and videos.
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs features2d flann calib3d video videoio)
if(ORVELLA_BENCH)
  find_package(benchmark REQUIRED)
endif()
