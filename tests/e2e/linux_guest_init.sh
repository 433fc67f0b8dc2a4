#!/bin/sh
# The Linux guest's init (linux_flow.py): as root on the installed system, it
# asks for the every-boot enrolment of C9E D01 with the commands the docs
# give, unless a boot entry with that label is already there; then it shows
# what the OS can see of the result, and powers off. Lines that start with
# "KT-" are for the host script; "KT-RUN" shows each command as typed.

export PATH=/bin:/usr/bin
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /etc/modules-to-load); do
    insmod "/lib/modules/$module.ko" || echo "KT-FAIL insmod $module"
done
mount -t efivarfs efivarfs /sys/firmware/efi/efivars || echo "KT-FAIL mount efivarfs"
mount -t securityfs securityfs /sys/kernel/security 2>/dev/null

finish() {
    echo "KT-GUEST-DONE"
    sync
    poweroff -f
}

DISK=/dev/sda
LABEL="Kelmtrax enrol C9E D01"
VENDOR=b62f1c55-d696-4da7-b814-d715a272d476
COPY=/sys/firmware/efi/efivars/KelmtraxEveryBootRT-$VENDOR

waited=0
while [ ! -b "${DISK}1" ] && [ "$waited" -lt 30 ]; do
    sleep 1
    waited=$((waited + 1))
done
echo "KT-GUEST-UP kernel $(uname -r)"
echo "KT-DISKS $(cd /sys/block && echo *)"
[ -b "${DISK}1" ] || { echo "KT-FAIL no ${DISK}1"; finish; }
[ -r /sys/kernel/security/lockdown ] && echo "KT-LOCKDOWN $(cat /sys/kernel/security/lockdown)"
secure=/sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c
[ -r "$secure" ] && echo "KT-SECUREBOOT $(tail -c 1 "$secure" | od -A n -t u1 | tr -d ' ')"

# The number of the boot entry with the label, as the docs tell the reader
# to check it before using it ("Boot0004* label", or "Boot0004  label" once
# inactive).
entry_number() {
    efibootmgr | grep -E "^Boot[0-9A-F]{4}[* ] $LABEL\$" | cut -c5-8
}

# Runs a command line as typed at a root shell, and shows it first.
run() {
    printf 'KT-RUN %s\n' "$1"
    eval "$1"
    echo "KT-STATUS $?"
}

if [ -z "$(entry_number)" ]; then
    echo "KT-MODE request"
    run "printf -- '--every-boot C9E D01\\0' | iconv -f ASCII -t UTF-16LE > /tmp/kelmtrax-options"
    run "od -A d -t x1 /tmp/kelmtrax-options"
    # kelmtrax_create_only on the kernel's command line: the entry is made
    # outside BootOrder (-C), to show what becomes of it.
    create=-c
    grep -q -w kelmtrax_create_only /proc/cmdline && create=-C
    run "efibootmgr $create -d $DISK -p 1 -L \"$LABEL\" -l '\\EFI\\Kelmtrax\\KelmtraxBoot.efi' -@ /tmp/kelmtrax-options"
    number=$(entry_number)
    echo "KT-ENTRY ${number:-none}"
    [ -n "$number" ] || { echo "KT-FAIL no entry labelled $LABEL"; finish; }
    [ "$create" = -c ] && run "efibootmgr -b $number -A"
    run "efibootmgr -n $number"
    run "efibootmgr -v"
    echo "KT-REQUESTED $number"
else
    echo "KT-MODE show"
    echo "KT-ENTRY $(entry_number)"
    run "efibootmgr -v"
    run "efibootmgr -r -v"
    echo "KT-VARIABLES $(ls /sys/firmware/efi/efivars | grep Kelmtrax | tr '\n' ' ')"
    if [ -r "$COPY" ]; then
        run "od -A d -t x1 $COPY"
        run "efivar -p -n $VENDOR-KelmtraxEveryBootRT"
        echo "KT-COPY-ATTRIBUTES 0x$(od -A n -t x4 -N 4 "$COPY" | tr -d ' ')"
        tail -c +5 "$COPY" | tr -d '\0' | sed 's/^/KT-COPY-TEXT /'
        echo
    else
        echo "KT-NO-COPY"
    fi
fi
finish
