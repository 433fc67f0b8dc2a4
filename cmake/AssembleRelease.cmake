# cmake -DRELEASE_DIR=<folder> -DFILES=<a|b|...> -DSHELL_SCRIPTS=<a|...>
#       -P AssembleRelease.cmake
# Makes the release folder afresh: copies FILES as they are, writes
# SHELL_SCRIPTS with CR LF line ends (the UEFI Shell reads scripts so), then
# lists the SHA-256 of every file in SHA256SUMS, in the format that
# `sha256sum -c SHA256SUMS` checks.
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" SHELL_SCRIPTS "${SHELL_SCRIPTS}")

file(REMOVE_RECURSE ${RELEASE_DIR})
file(MAKE_DIRECTORY ${RELEASE_DIR})
foreach(File IN LISTS FILES)
  file(COPY ${File} DESTINATION ${RELEASE_DIR})
endforeach()
foreach(Script IN LISTS SHELL_SCRIPTS)
  file(READ ${Script} Text)
  string(REPLACE "\n" "\r\n" Text "${Text}")
  get_filename_component(Name ${Script} NAME)
  file(WRITE ${RELEASE_DIR}/${Name} "${Text}")
endforeach()

file(GLOB Names RELATIVE ${RELEASE_DIR} ${RELEASE_DIR}/*)
list(SORT Names)
set(Sums "")
foreach(Name IN LISTS Names)
  file(SHA256 ${RELEASE_DIR}/${Name} Hash)
  string(APPEND Sums "${Hash}  ${Name}\n")
endforeach()
file(WRITE ${RELEASE_DIR}/SHA256SUMS "${Sums}")
