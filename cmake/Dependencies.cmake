# Outside libraries the system links (Debian packages; scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
find_package(Eigen3 REQUIRED NO_MODULE)
find_library(SVM_LIBRARY NAMES svm REQUIRED)
find_path(SVM_INCLUDE_DIR NAMES libsvm/svm.h REQUIRED)

add_library(cardivex_deps INTERFACE)
target_link_libraries(cardivex_deps INTERFACE JPEG::JPEG PNG::PNG PkgConfig::DEFLATE PkgConfig::WEBP PkgConfig::OPENJP2
                      Eigen3::Eigen ${SVM_LIBRARY})
target_link_libraries(cardivex_deps INTERFACE PkgConfig::PCRE2)
target_include_directories(cardivex_deps INTERFACE ${SVM_INCLUDE_DIR})
