# Sourced by scripts/test.sh: starts two private SMTP servers on loopback (python3-aiosmtpd):
#  - plain SMTP with AUTH (no TLS offered), port TELVAR_SMTP_PORT;
#  - SMTP with STARTTLS required before AUTH, on a throwaway certificate made here with openssl,
#    port TELVAR_SMTP_TLS_PORT; TELVAR_SMTP_CA is the certificate to trust.
# Each stores every message it receives as N.eml (raw message) and N.env (MAIL FROM, RCPT TO) in
# TELVAR_SMTP_MAILDIR / TELVAR_SMTP_TLS_MAILDIR, and logs each AUTH attempt (user, outcome,
# whether TLS was on) to TELVAR_SMTP_AUTHLOG. The account is TELVAR_SMTP_USER / TELVAR_SMTP_PASSWORD.
# Both refuse any recipient at the domain rifiutato.example with "550 5.1.1".
# Can also be sourced on its own: CLEANUPS is created when missing.
telvar_smtp_start() {
  local base=${TELVAR_RUN_DIR:-$(mktemp -d /tmp/telvar-smtp.XXXXXX)}
  local dir=$base/smtp
  if ! /usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null; then
    echo "smtp.sh: python3-aiosmtpd non installato: i test di invio email verranno saltati" >&2
    return 0
  fi
  if ! command -v openssl >/dev/null; then
    echo "smtp.sh: openssl non installato: i test di invio email verranno saltati" >&2
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$dir/posta" "$dir/posta-tls"
  chmod 700 "$dir"
  if ! openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
      -keyout "$dir/server.key" -out "$dir/server.crt" >/dev/null 2>&1; then
    echo "smtp.sh: certificato di prova non creato: i test di invio email verranno saltati" >&2
    return 0
  fi
  local password
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
  cat >"$dir/server.py" <<'PY'
import os, socket, ssl, sys, threading, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

d = sys.argv[1]
utente, password = os.environ["SMTP_UTENTE"], os.environ["SMTP_PASSWORD"]
blocco = threading.Lock()

def registra(riga):
    with blocco, open(os.path.join(d, "auth.log"), "a") as f:
        f.write(riga + "\n")

class Autentica:
    def __call__(self, server, session, envelope, mechanism, auth_data):
        u = auth_data.login.decode("utf-8", "replace")
        ok = u == utente and auth_data.password.decode("utf-8", "replace") == password
        registra("%s %s %s tls=%s" % (mechanism, u, "ok" if ok else "rifiutato",
                                      session.ssl is not None))
        return AuthResult(success=ok, handled=False)

class Archivio:
    def __init__(self, cartella):
        self.cartella, self.n = cartella, 0
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # A mailbox that does not exist, as a real server refuses it.
        if address.lower().endswith("@rifiutato.example"):
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"
    async def handle_DATA(self, server, session, envelope):
        with blocco:
            self.n += 1
            n = self.n
        base = os.path.join(self.cartella, str(n))
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write("from=%s\n" % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write("to=%s\n" % r)
            f.write("tls=%s\n" % (session.ssl is not None))
        os.rename(base + ".tmp", base + ".eml")
        return "250 Message accepted for delivery"

def porta_libera():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

contesto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
contesto.load_cert_chain(os.path.join(d, "server.crt"), os.path.join(d, "server.key"))
semplice = Controller(Archivio(os.path.join(d, "posta")), hostname="127.0.0.1", port=porta_libera(),
                      authenticator=Autentica(), auth_require_tls=False)
sicuro = Controller(Archivio(os.path.join(d, "posta-tls")), hostname="127.0.0.1", port=porta_libera(),
                    authenticator=Autentica(), require_starttls=True, tls_context=contesto)
semplice.start()
sicuro.start()
porte = "%d %d\n" % (semplice.port, sicuro.port)
with open(os.path.join(d, "porte.tmp"), "w") as f:
    f.write(porte)
os.rename(os.path.join(d, "porte.tmp"), os.path.join(d, "porte"))
try:
    while True:
        time.sleep(3600)
except KeyboardInterrupt:
    pass
PY
  SMTP_UTENTE=telvar SMTP_PASSWORD=$password /usr/bin/python3 "$dir/server.py" "$dir" >"$dir/server.log" 2>&1 &
  local pid=$!
  CLEANUPS=("${CLEANUPS[@]}" "kill $pid; wait $pid 2>/dev/null")
  local i
  for i in $(seq 1 50); do
    [ -s "$dir/porte" ] && break
    sleep 0.2
  done
  if [ ! -s "$dir/porte" ]; then
    echo "smtp.sh: i server SMTP di prova non partono; vedi $dir/server.log" >&2
    cat "$dir/server.log" >&2 || true
    return 0
  fi
  local porte
  read -r -a porte <"$dir/porte"
  export TELVAR_SMTP_HOST=127.0.0.1
  export TELVAR_SMTP_PORT=${porte[0]}
  export TELVAR_SMTP_TLS_PORT=${porte[1]}
  export TELVAR_SMTP_USER=telvar
  export TELVAR_SMTP_PASSWORD=$password
  export TELVAR_SMTP_CA=$dir/server.crt
  export TELVAR_SMTP_MAILDIR=$dir/posta
  export TELVAR_SMTP_TLS_MAILDIR=$dir/posta-tls
  export TELVAR_SMTP_AUTHLOG=$dir/auth.log
  echo "smtp.sh: server SMTP privati su 127.0.0.1:${porte[0]} (AUTH) e :${porte[1]} (STARTTLS)" >&2
}
declare -p CLEANUPS >/dev/null 2>&1 || CLEANUPS=()
telvar_smtp_start
