# Third-party libraries, all from Debian's packages (scripts/packages.txt). Each is found once here
# so that module folders only link the imported targets.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
# Image tracking (engine/ar): features, homographies and pose, optical flow, webcams and videos.
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs features2d flann calib3d video videoio)
if(ORVELLA_BENCH)
  find_package(benchmark REQUIRED)
endif()
