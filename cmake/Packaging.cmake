# Debian packages by CPack (cpack -G DEB in a build folder): one package per install component
# (cmake/Install.cmake): orvella, orvella-tools, orvella-server. The library dependencies come
# from dpkg-shlibdeps over the programs; the others are named here (SDL opens EGL, GLES and GL
# at run time, so dpkg-shlibdeps does not see them).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvella)
set(CPACK_PACKAGE_VENDOR "The Orvella authors")
set(CPACK_PACKAGE_CONTACT "Orvella maintainers <maintainers@orvella.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged with DESTDIR, so that install-time code sees the package's prefix (/usr).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app tools server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvella.invalid/")
# Stripped programs: the debug build's symbols would make the packages huge.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_APP_PACKAGE_NAME orvella)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION education)
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-dejavu-core, libegl1, libgles2, libgl1")
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_APP_DESCRIPTION "interactive 3D science encyclopaedia for young children
Courses of animated 3D models with narration (animals, dinosaurs, planets),
knowledge pages, size comparisons, feeding, growth stages and picture
quizzes, and printed cards that come alive through the camera. It downloads
its content from an Orvella content server (package orvella-server).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME orvella-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "espeak-ng, fonts-wqy-microhei")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "content tools of the Orvella science encyclopaedia
orvella-pack validates an authored content tree and packs it into the
package tree an Orvella content server publishes; orvella-demo-content
generates the demo content (models, pictures, narration, cards);
orvella-track checks printed cards for camera tracking.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME orvella-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, openssl")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql, nginx")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "content server of the Orvella science encyclopaedia
Serves the app's accounts, grades and content packages over HTTPS, on
SQLite or PostgreSQL. Runs as the systemd service orvella-server under its
own user; its configuration, made at installation with signing values and
a TLS key of the machine's own, is in /etc/orvella, its data in
/var/lib/orvella.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/orvella-server/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/orvella-server/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/orvella-server/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
