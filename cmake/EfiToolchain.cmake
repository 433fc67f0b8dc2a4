# Freestanding PE32+ EFI images for x86-64: clang++ for a Windows target (the
# Microsoft x64 calling convention and COFF objects), linked by lld-link.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELMTRAX_EFI ON)

find_program(KELMTRAX_CLANGXX NAMES clang++ clang++-14 REQUIRED)
find_program(KELMTRAX_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)

set(CMAKE_CXX_COMPILER ${KELMTRAX_CLANGXX})

set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# No C library, no unwinding, no red zone (interrupts may use the stack), no
# stack probes or canaries (there is no runtime to supply them), and no
# builtins, so that our own MemSet is never turned back into memset.
#
# The images carry only what their entry point reaches and as little else as
# we can: every function and datum in its own section, so that the linker
# drops the unreached ones (/opt:ref) and folds identical ones (/opt:icf);
# the whole program optimised for size at link time (-flto -Oz), without
# loop and SLP vectorisation, whose wide code buys nothing for a few bytes
# of EC traffic. No unwind tables (-fno-asynchronous-unwind-tables) and no
# debug information: nothing in firmware unwinds or reads them.
#
# The flags decide the images' bytes, so they are forced into the cache: a
# build folder configured before they changed takes the change too. CMake's
# own release flags (-O3) would otherwise come after ours, and the vectoriser
# switches come after -Oz because an optimisation level given later turns
# vectorisation back on.
set(EfiFlags
  "--target=x86_64-unknown-windows -ffreestanding -fno-builtin -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -mno-red-zone -mno-stack-arg-probe -fno-stack-protector -ffunction-sections -fdata-sections -flto")

# Reproducible images: no path of the source or build tree may reach them
# (through __FILE__ or debug information), and /Brepro below puts a hash of
# the image where the link time would go in the PE header's TimeDateStamp.
string(APPEND EfiFlags " -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=")

set(CMAKE_CXX_FLAGS "${EfiFlags}" CACHE STRING "Flags for the EFI images (set by EfiToolchain.cmake)" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -fno-vectorize -fno-slp-vectorize -DNDEBUG" CACHE STRING
    "Release flags for the EFI images (set by EfiToolchain.cmake)" FORCE)

set(CMAKE_CXX_LINK_EXECUTABLE "${KELMTRAX_LLD_LINK} /nologo /nodefaultlib /machine:x64 /dynamicbase /opt:ref /opt:icf /Brepro <LINK_FLAGS> <OBJECTS> /out:<TARGET> <LINK_LIBRARIES>")

# Archives of COFF objects, for the images that link parts of the library.
find_program(KELMTRAX_LLVM_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(KELMTRAX_LLVM_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
set(CMAKE_AR ${KELMTRAX_LLVM_AR})
set(CMAKE_RANLIB ${KELMTRAX_LLVM_RANLIB})
