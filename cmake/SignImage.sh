#!/usr/bin/env bash
# SignImage.sh KEY CERT IMAGE SIGNED: Authenticode-signs IMAGE into SIGNED
# with sbsign, reproducibly.
#
# sbsign puts the moment of signing into the signature (the PKCS#7
# signingTime attribute, taken from the clock). Nothing that checks a boot
# image's signature relies on it, but it would make every signing of the
# same image with the same key differ. So the clock is frozen for sbsign at
# the certificate's own start of validity (notBefore): the same key and
# certificate give the same signed bytes, and the time stays one the
# certificate vouches for.
set -euo pipefail
key=$1 cert=$2 image=$3 signed=$4

not_before=$(openssl x509 -in "$cert" -noout -startdate)
when=$(TZ=UTC date -d "${not_before#notBefore=}" '+%Y-%m-%d %H:%M:%S')
TZ=UTC exec faketime -f "$when" sbsign --key "$key" --cert "$cert" --output "$signed" "$image"
