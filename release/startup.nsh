@echo -off
# A sample startup.nsh for a Kelmtrax USB stick. The UEFI Shell runs it when
# it starts: it goes to the file system that holds the images, loads the
# shell compatibility driver (once per boot, before the first Kelmtrax) and
# shows the usage text. Then type your own command, for example
#   Kelmtrax C9E D01
for %i in fs0 fs1 fs2 fs3 fs4 fs5 fs6 fs7 fs8 fs9
  if exist %i:\ShellCompat.efi then
    %i:
  endif
endfor
load ShellCompat.efi
Kelmtrax /?
