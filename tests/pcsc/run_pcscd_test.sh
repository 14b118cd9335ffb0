#!/bin/bash
# pcscd with libifdqx.so against the virtual reader on its serial, UDP and USB links: pcsc_scan,
# pyscard and opensc-tool as any PC/SC application uses them; then four readers (two serial, UDP and
# USB) under one pcscd, each with its own cards.
#
# usage: run_pcscd_test.sh QXSIM LIBIFDQX PYSCARD_CHECK
#
# pcscd (1.9.9) always serves /run/pcscd/pcscd.comm, so the test runs in a mount namespace of its
# own with a private /run: the system's pcscd, if any, is neither seen nor touched. Every step is
# bounded in time; exit 77 means skipped (no pcscd, pcsc_scan or pyscard, or no namespace).
set -u
SKIP=77
QXSIM=$(realpath "$1")
DRIVER=$(realpath "$2")
CHECK=$(realpath "$3")
PYTHON=/usr/bin/python3

skip() {
    echo "SKIP: $*"
    exit $SKIP
}

command -v pcscd >/dev/null || skip "pcscd is not installed"
command -v pcsc_scan >/dev/null || skip "pcsc_scan is not installed (pcsc-tools)"
[ -x "$PYTHON" ] && "$PYTHON" -c "import smartcard" 2>/dev/null || skip "pyscard is not installed (python3-pyscard)"

if [ -z "${QX_PCSC_PRIVATE_RUN:-}" ]; then
    export QX_PCSC_PRIVATE_RUN=1
    command -v unshare >/dev/null || skip "unshare is not available"
    if [ "$(id -u)" = 0 ]; then
        exec timeout -k 5 240 unshare --mount --propagation private "$0" "$@"
    fi
    unshare --mount --map-root-user true 2>/dev/null || skip "no mount namespace for a private /run"
    exec timeout -k 5 240 unshare --mount --map-root-user "$0" "$@"
fi

mount -t tmpfs -o mode=755 qxpcsc-run /run || skip "cannot mount a private /run"
mkdir -p /run/pcscd

WORK=$(mktemp -d /tmp/qxpcsc.XXXXXX)
SIM_PID=
SIM_PIDS=()
PCSCD_PID=
cleanup() {
    exec 3>&- 2>/dev/null
    [ -n "$PCSCD_PID" ] && kill "$PCSCD_PID" 2>/dev/null
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null
    for pid in "${SIM_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

FAILURES=0
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# The virtual reader with a control FIFO on fd 3; its first lines go to $WORK/sim.out.
start_sim() {
    rm -f "$WORK/ctl"
    mkfifo "$WORK/ctl"
    "$QXSIM" "$@" <"$WORK/ctl" >"$WORK/sim.out" 2>&1 &
    SIM_PID=$!
    exec 3>"$WORK/ctl"
    for _ in $(seq 50); do
        [ -s "$WORK/sim.out" ] && return 0
        sleep 0.1
    done
    fail "qxsim did not start"
    return 1
}

stop_sim() {
    exec 3>&-
    kill "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
    SIM_PID=
}

control() {
    echo "$*" >&3
    sleep 1.5  # two presence polls of pcscd
}

# pcscd in the foreground on a reader.conf.d of its own with one entry for DEVICENAME $1.
start_pcscd() {
    mkdir -p "$WORK/conf"
    cat >"$WORK/conf/qx" <<CONF
FRIENDLYNAME "QX test reader"
DEVICENAME $1
LIBPATH $DRIVER
CONF
    timeout -k 2 120 pcscd --foreground --config "$WORK/conf" >"$WORK/pcscd.log" 2>&1 &
    PCSCD_PID=$!
    for _ in $(seq 50); do
        if [ -S /run/pcscd/pcscd.comm ] && timeout 5 pcsc_scan -r 2>/dev/null | grep -q "QX test reader"; then
            return 0
        fi
        sleep 0.1
    done
    fail "pcscd does not list the reader $1"
    cat "$WORK/pcscd.log"
    return 1
}

stop_pcscd() {
    kill "$PCSCD_PID" 2>/dev/null
    wait "$PCSCD_PID" 2>/dev/null
    PCSCD_PID=
}

pyscard() {
    timeout 30 "$PYTHON" "$CHECK" "$@" >"$WORK/py.out" 2>&1 || {
        fail "pyscard $1 on $LINK"
        cat "$WORK/py.out"
    }
}

# The card sequence every link goes through: MIFARE 1K, DESFire, the scripted card.
LONG=$("$PYTHON" -c "print(''.join('%02X' % i for i in range(256)))")
APDU_CARD="card add iso14443-4 name=apdu uid=08A1B2C3 ats=0A708070025158534D49 \
script:={\"00A4040007A000000003101000\":\"6F108407A0000000031010A50550035649539000\",\"00B0000000\":\"${LONG}9000\"}"

cards_on_link() {
    control "card add mifare1k name=m uid=A1B2C3D4"
    pyscard mifare
    if command -v opensc-tool >/dev/null; then
        timeout 10 opensc-tool --list-readers >"$WORK/opensc.out" 2>&1
        grep -q "QX test reader" "$WORK/opensc.out" || fail "opensc-tool --list-readers on $LINK: $(cat "$WORK/opensc.out")"
        timeout 10 opensc-tool --reader 0 --atr >"$WORK/opensc.out" 2>&1
        grep -qi "3b:8f:80:01:80:4f:0c:a0:00:00:03:06:03:00:01:00:00:00:00:6a" "$WORK/opensc.out" ||
            fail "opensc-tool --atr on $LINK: $(cat "$WORK/opensc.out")"
    fi
    control "card remove all"
    control "card add desfire name=d uid=04112233445566"
    pyscard desfire
    # A whole EV1 session; on UDP the library reads the card back through the same reader.
    if [ "$LINK" = udp ]; then QX_READBACK_PORT=$PORT pyscard desfire-session; else pyscard desfire-session; fi
    control "card remove all"
    control "$APDU_CARD"
    pyscard apdu
    control "card remove all"
}

# --- serial ---------------------------------------------------------------------------------------
LINK=serial
cat >"$WORK/contact.json" <<'JSON'
{"parts": {"iso7816": {"present": true, "atr": "3B021450", "script": {"80CA9F7F00": "0102039000"}}}}
JSON
if start_sim --serial-link "$WORK/com1" --config "$WORK/contact.json"; then
    if start_pcscd "$WORK/com1:contact=0"; then
        # pcsc_scan sees the reader, a card arriving with its ATR, and the card leaving.
        timeout 12 pcsc_scan -t 8 >"$WORK/scan.out" 2>&1 &
        SCAN=$!
        sleep 2
        control "card add mifare1k name=s uid=A1B2C3D4"
        control "card remove s"
        wait $SCAN
        grep -q "QX test reader" "$WORK/scan.out" || fail "pcsc_scan does not list the reader"
        grep -q "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A" "$WORK/scan.out" ||
            fail "pcsc_scan shows no ATR of the card"
        grep -q "Card inserted" "$WORK/scan.out" || fail "pcsc_scan sees no card inserted"
        grep -q "Card removed" "$WORK/scan.out" || fail "pcsc_scan sees no card removed"
        [ $FAILURES = 0 ] || cat "$WORK/scan.out"
        pyscard contact
        # A card taken away while a client keeps sending (the check drives the control FIFO itself).
        pyscard removal "$WORK/ctl"
        cat "$WORK/py.out"
        cards_on_link
        stop_pcscd
    fi
    stop_sim
fi

# --- UDP ------------------------------------------------------------------------------------------
LINK=udp
if start_sim --udp 0; then
    PORT=$(sed -n 's/^# udp: udp 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.out")
    if [ -z "$PORT" ]; then
        fail "no UDP port from qxsim: $(cat "$WORK/sim.out")"
    elif start_pcscd "udp:127.0.0.1:$PORT:0"; then
        cards_on_link
        stop_pcscd
    fi
    stop_sim
fi

# --- USB (the library's simulated USB provider) ---------------------------------------------------
LINK=usb
mkdir -p "$WORK/usb"
export QXAPI_USB_DIR="$WORK/usb"
if start_sim --usb-dir "$WORK/usb"; then
    if start_pcscd "usb:0"; then
        cards_on_link
        stop_pcscd
    fi
    stop_sim
fi

# --- several readers under one pcscd: two serial, UDP and USB -------------------------------------
# Each reader has its own virtual reader; a card put into one field shows only on that reader.
LINK=several
declare -A SIM_FD
start_named_sim() {  # name, qxsim arguments...
    local name=$1 fd
    shift
    mkfifo "$WORK/ctl.$name"
    "$QXSIM" "$@" <"$WORK/ctl.$name" >"$WORK/sim.$name.out" 2>&1 &
    SIM_PIDS+=($!)
    exec {fd}>"$WORK/ctl.$name"
    SIM_FD[$name]=$fd
    for _ in $(seq 50); do
        [ -s "$WORK/sim.$name.out" ] && return 0
        sleep 0.1
    done
    fail "qxsim $name did not start"
    return 1
}
mkdir -p "$WORK/usb2" "$WORK/conf.several"
export QXAPI_USB_DIR="$WORK/usb2"
if start_named_sim serialA --serial-link "$WORK/comA" && start_named_sim serialB --serial-link "$WORK/comB" &&
    start_named_sim udp --udp 0 && start_named_sim usb --usb-dir "$WORK/usb2"; then
    sleep 0.5
    UDP_PORT=$(sed -n 's/^# udp: udp 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/sim.udp.out")
    declare -A DEVICE=([serialA]="$WORK/comA" [serialB]="$WORK/comB:baud=115200"
        [udp]="udp:127.0.0.1:$UDP_PORT" [usb]="usb:0")
    for name in serialA serialB udp usb; do
        printf 'FRIENDLYNAME "QX %s"\nDEVICENAME %s\nLIBPATH %s\n' "$name" "${DEVICE[$name]}" "$DRIVER" \
            >"$WORK/conf.several/$name"
    done
    timeout -k 2 120 pcscd --foreground --config "$WORK/conf.several" >"$WORK/pcscd.log" 2>&1 &
    PCSCD_PID=$!
    listed=0
    for _ in $(seq 50); do
        listed=$(timeout 5 pcsc_scan -r 2>/dev/null | grep -c "QX serialA\|QX serialB\|QX udp\|QX usb")
        [ "$listed" = 4 ] && break
        sleep 0.2
    done
    if [ "$listed" != 4 ]; then
        fail "pcscd lists $listed of the 4 readers"
        cat "$WORK/pcscd.log"
    else
        declare -A UID_OF=([serialA]=A1B2C3D4 [serialB]=11223344 [udp]=55667788 [usb]=99AABBCC)
        for name in serialA serialB udp usb; do
            echo "card add mifare1k name=c uid=${UID_OF[$name]}" >&"${SIM_FD[$name]}"
            sleep 1.5
            pyscard only "QX $name" "$(echo "${UID_OF[$name]}" | sed 's/../& /g; s/ $//')"
            echo "card remove c" >&"${SIM_FD[$name]}"
            sleep 1
        done
    fi
    stop_pcscd
fi

if [ $FAILURES != 0 ]; then
    echo "$FAILURES failure(s)"
    echo "--- pcscd log (last run)"
    tail -40 "$WORK/pcscd.log"
    exit 1
fi
echo "OK: pcsc_scan, pyscard and opensc-tool through pcscd on serial, UDP and USB, and four readers at once"
