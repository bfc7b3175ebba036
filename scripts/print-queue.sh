# Sourced by test.sh: a real print queue for the printing tests. As root, when no CUPS server
# runs, starts cupsd with a cups-pdf queue "PDF" as the default printer (each job becomes a PDF
# in the user's ~/PDF) and sets QUILLANE_PRINT_QUEUE, so that the printing test must not skip.
# stop_print_queue undoes what was started. Clients reach cupsd through its socket
# (/run/cups/cups.sock), so tests inside a network namespace of their own reach it too.
print_queue_cupsd=
print_queue_added=

start_print_queue() {
  [ "$(id -u)" -eq 0 ] || return 0
  if lpstat -r 2>/dev/null | grep -q "is running"; then
    return 0 # someone else's server: use it as it is
  fi
  mkdir -p /run/cups
  /usr/sbin/cupsd -f >/dev/null 2>&1 &
  print_queue_cupsd=$!
  local tries=0
  until lpstat -r 2>/dev/null | grep -q "is running"; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$print_queue_cupsd" 2>/dev/null; then
      echo "print queue: cupsd did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  if ! lpstat -p PDF >/dev/null 2>&1; then
    lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
    print_queue_added=1
  fi
  cupsenable PDF && cupsaccept PDF
  lpadmin -d PDF
  export QUILLANE_PRINT_QUEUE=PDF
  echo "print queue: cupsd $print_queue_cupsd with the default printer PDF"
}

stop_print_queue() {
  [ -n "$print_queue_cupsd" ] || return 0
  [ -z "$print_queue_added" ] || lpadmin -x PDF 2>/dev/null || true
  kill "$print_queue_cupsd" 2>/dev/null || true
  wait "$print_queue_cupsd" 2>/dev/null || true
  print_queue_cupsd=
}
