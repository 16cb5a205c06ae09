# A CUPS print system of the test's own, sourced by the print tests.
#
# Nothing of the machine's own print system is used or needed: the scheduler
# runs from a temporary folder with its own configuration, spool, logs and
# socket, and stops with the test. Its queues are cups-pdf queues, which write
# each job as a PDF file.
#
#   cups_start            start the scheduler; sets CUPS_DIR, CUPS_SERVER, PDF_OUT
#   cups_add_queue N PPD  add an enabled queue N driven by PPD
#   cups_set_default N    make N the default destination
#   cups_wait_pdfs K S    wait up to S seconds for K finished PDFs; prints their paths
#   cups_stop             stop the scheduler and remove everything it made
#
# cups-pdf only runs as root and takes its folder from /etc/cups/cups-pdf.conf.
# Where the test may make a mount namespace, the scheduler sees a private copy
# of that file that sends the PDFs into CUPS_DIR; otherwise they land where
# the system's file says (the user's ~/PDF) and cups_stop deletes the ones
# this run made.

CUPS_PDF_PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

cups_log() { echo "private CUPS: $*" >&2; }

cups_start() {
  if [ "$(id -u)" -ne 0 ]; then
    cups_log "cups-pdf prints only for a scheduler run as root; skipping"
    return 77
  fi
  for tool in cupsd lpadmin lpstat; do
    command -v "$tool" >/dev/null || { cups_log "$tool is missing (scripts/setup-deps.sh)"; return 1; }
  done
  [ -x /usr/lib/cups/backend/cups-pdf ] && [ -f "$CUPS_PDF_PPD" ] \
    || { cups_log "cups-pdf is missing (scripts/setup-deps.sh)"; return 1; }

  CUPS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/trazolo-cups.XXXXXX") || return 1
  # Filters run as the unprivileged user lp and must reach the folder.
  chmod 755 "$CUPS_DIR"
  mkdir -p "$CUPS_DIR"/{spool,tmp,cache,state,log,pdf,cups-pdf-spool}
  chmod 1777 "$CUPS_DIR/tmp"
  cat >"$CUPS_DIR/cupsd.conf" <<EOF
Listen $CUPS_DIR/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$CUPS_DIR/cups-files.conf" <<EOF
ServerRoot $CUPS_DIR
RequestRoot $CUPS_DIR/spool
TempDir $CUPS_DIR/tmp
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/state
DataDir /usr/share/cups
ServerBin /usr/lib/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $CUPS_DIR/log/access_log
ErrorLog $CUPS_DIR/log/error_log
PageLog $CUPS_DIR/log/page_log
FatalErrors none
SystemGroup root
EOF
  cat >"$CUPS_DIR/cups-pdf.conf" <<EOF
Out $CUPS_DIR/pdf
AnonDirName $CUPS_DIR/pdf
Spool $CUPS_DIR/cups-pdf-spool
Grp root
Log $CUPS_DIR/log
EOF
  touch "$CUPS_DIR/started"

  if [ -f /etc/cups/cups-pdf.conf ] && unshare -m true 2>/dev/null; then
    PDF_OUT=$CUPS_DIR/pdf
    unshare -m sh -c 'mount --bind "$1" /etc/cups/cups-pdf.conf && exec cupsd -f -c "$2" -s "$3"' \
      sh "$CUPS_DIR/cups-pdf.conf" "$CUPS_DIR/cupsd.conf" "$CUPS_DIR/cups-files.conf" \
      >"$CUPS_DIR/log/cupsd.out" 2>&1 &
  else
    PDF_OUT=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
    CUPS_FOREIGN_OUT=1
    cups_log "no private mount namespace: PDFs go to $PDF_OUT"
    cupsd -f -c "$CUPS_DIR/cupsd.conf" -s "$CUPS_DIR/cups-files.conf" >"$CUPS_DIR/log/cupsd.out" 2>&1 &
  fi
  CUPS_PID=$!
  # Clients (lpadmin, lpstat, the program) read their settings and lpoptions
  # defaults under CUPS_SERVERROOT: the machine's own must not leak in.
  export CUPS_SERVER=$CUPS_DIR/cups.sock CUPS_SERVERROOT=$CUPS_DIR PDF_OUT CUPS_DIR

  local i
  for i in $(seq 1 200); do
    lpstat -r 2>/dev/null | grep -q 'is running' && return 0
    kill -0 "$CUPS_PID" 2>/dev/null || break
    sleep 0.05
  done
  cups_log "the scheduler did not start"; cat "$CUPS_DIR/log/cupsd.out" "$CUPS_DIR/log/error_log" >&2 2>/dev/null || true
  cups_stop
  return 1
}

cups_add_queue() {
  lpadmin -p "$1" -v cups-pdf:/ -P "$2" -E 2>/dev/null || { cups_log "cannot add queue $1"; return 1; }
}

cups_set_default() {
  lpadmin -d "$1"
}

# PDFs of this run whose job has finished: cups-pdf writes to a spool file
# first and moves the finished PDF in place, and the queue is empty then.
cups_finished_pdfs() {
  { find "$PDF_OUT" -maxdepth 1 -name '*.pdf' -newer "$CUPS_DIR/started" 2>/dev/null || true; } | sort
}

cups_wait_pdfs() {
  local want=$1 seconds=$2 i
  for i in $(seq 1 $((seconds * 20))); do
    if [ "$(cups_finished_pdfs | wc -l)" -ge "$want" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; then
      cups_finished_pdfs
      return 0
    fi
    sleep 0.05
  done
  cups_log "no PDF after ${seconds}s; jobs: $(lpstat -W all -o 2>&1)"
  tail -n 20 "$CUPS_DIR/log/error_log" >&2 2>/dev/null || true
  return 1
}

cups_stop() {
  if [ -n "${CUPS_PID:-}" ]; then
    kill "$CUPS_PID" 2>/dev/null || true
    wait "$CUPS_PID" 2>/dev/null || true
    CUPS_PID=
  fi
  if [ -n "${CUPS_DIR:-}" ] && [ -d "$CUPS_DIR" ]; then
    if [ -n "${CUPS_FOREIGN_OUT:-}" ]; then
      cups_finished_pdfs | xargs -r rm -f
    fi
    rm -rf "$CUPS_DIR"
  fi
  CUPS_DIR=
}
