#!/usr/bin/python3
"""SMTP sink for the mail tests and the demo: accepts messages on 127.0.0.1
and stores each one whole, so that a test can compare sender, recipients,
subject, body and attachments byte for byte and a person can open it in a
mail client.

    [SUMIDERO_USUARIO=U SUMIDERO_PASSWORD=W] sumidero_smtp.py DIRECTORIO

Listens on a free port of 127.0.0.1 and writes its number to
DIRECTORIO/puerto once it accepts connections. Message N is stored as
DIRECTORIO/correo_N.eml, the message exactly as the client sent it (lines
end in CRLF, as on the wire), and DIRECTORIO/correo_N/ with its parts:
remitente, destinatarios (one per line), usuario (the login name, when the
client authenticated), asunto, cuerpo, and adjuntos/<file name> for each
attachment (a second attachment of the same name as "<name> (2)", and so
on; a message the parser cannot read has a file "error" instead of its
parts). correo_N.eml is in place before correo_N/ appears.

Without SUMIDERO_PASSWORD every login is accepted; with it (and
SUMIDERO_USUARIO, when set) only that login is, any other is refused with
535 and its message never arrives. The credentials come through the
environment, never the command line, and a password is never written to
disk. Runs until SIGTERM.
"""
import asyncio
import concurrent.futures
import ctypes
import email
import email.policy
import os
import signal
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def guardar_partes(crudo, escribir, temporal):
    # Lines end in CRLF on the wire; the part files hold them as LF.
    datos = crudo.replace(b"\r\n", b"\n")
    mensaje = email.message_from_bytes(datos, policy=email.policy.default)
    escribir("asunto", str(mensaje.get("subject", "")))
    cuerpo = mensaje.get_body(preferencelist=("plain",))
    escribir("cuerpo", cuerpo.get_content() if cuerpo is not None else "")
    for adjunto in mensaje.iter_attachments():
        nombre = os.path.basename(adjunto.get_filename() or "sin_nombre")
        base, n = nombre, 1
        while os.path.exists(os.path.join(temporal, "adjuntos", nombre)):
            n += 1
            nombre = "%s (%d)" % (base, n)
        escribir(os.path.join("adjuntos", nombre),
                 adjunto.get_payload(decode=True) or b"")


def guardar_mensaje(destino, crudo, remitente, destinatarios, usuario):
    """Stores message `destino` (its .eml, then its parts): run in a worker
    process, since parsing a message is what costs, so that several are
    stored at once."""
    temporal = destino + ".parcial"
    os.makedirs(os.path.join(temporal, "adjuntos"))

    def escribir(nombre, datos):
        if isinstance(datos, str):
            datos = datos.encode("utf-8", "surrogateescape")
        with open(os.path.join(temporal, nombre), "wb") as f:
            f.write(datos)

    with open(destino + ".eml.parcial", "wb") as f:
        f.write(crudo)
    os.rename(destino + ".eml.parcial", destino + ".eml")

    escribir("remitente", remitente)
    escribir("destinatarios", "".join(d + "\n" for d in destinatarios))
    if usuario is not None:
        escribir("usuario", usuario)
    try:
        guardar_partes(crudo, escribir, temporal)
    except Exception as error:  # the raw message is kept all the same
        escribir("error", "%s: %s\n" % (type(error).__name__, error))
    os.rename(temporal, destino)


def preparar_trabajador(padre):
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    if os.getppid() != padre:  # the sink died before the line above
        os._exit(1)


class Guardar:
    def __init__(self, directorio, trabajadores):
        self.directorio = directorio
        self.trabajadores = trabajadores
        self.cuenta = 0

    async def handle_DATA(self, server, session, envelope):
        # The number is taken at once, in the order the messages arrive; the
        # client gets its 250 once the message is stored whole.
        self.cuenta += 1
        destino = os.path.join(self.directorio, "correo_%d" % self.cuenta)
        credencial = session.auth_data
        usuario = (credencial.login if isinstance(credencial, LoginPassword)
                   else None)
        await asyncio.get_running_loop().run_in_executor(
            self.trabajadores, guardar_mensaje, destino,
            envelope.original_content, envelope.mail_from or "",
            list(envelope.rcpt_tos), usuario)
        return "250 OK"


def autenticar(server, session, envelope, mechanism, auth_data):
    # Without an expected password every login is accepted; the sink only
    # records the login name.
    usuario = os.environ.get("SUMIDERO_USUARIO")
    password = os.environ.get("SUMIDERO_PASSWORD")
    if password is not None:
        if (not isinstance(auth_data, LoginPassword)
                or auth_data.password != os.fsencode(password)
                or (usuario is not None
                    and auth_data.login != os.fsencode(usuario))):
            return AuthResult(success=False, handled=False)
    return AuthResult(success=True, auth_data=auth_data)


async def principal(directorio, trabajadores):
    manejador = Guardar(directorio, trabajadores)
    bucle = asyncio.get_running_loop()
    servidor = await bucle.create_server(
        lambda: SMTP(manejador, hostname="sumidero.local",
                     authenticator=autenticar, auth_require_tls=False),
        host="127.0.0.1", port=0)
    puerto = servidor.sockets[0].getsockname()[1]
    parcial = os.path.join(directorio, "puerto.parcial")
    with open(parcial, "w") as f:
        f.write("%d\n" % puerto)
    os.rename(parcial, os.path.join(directorio, "puerto"))
    fin = asyncio.Event()
    bucle.add_signal_handler(signal.SIGTERM, fin.set)
    bucle.add_signal_handler(signal.SIGINT, fin.set)
    await fin.wait()
    servidor.close()
    await servidor.wait_closed()


if __name__ == "__main__":
    warnings.simplefilter("ignore", DeprecationWarning)
    # Worker processes store the messages. They leave SIGINT and SIGTERM to
    # the sink, which waits for them, and die with it if it is killed.
    with concurrent.futures.ProcessPoolExecutor(
            max_workers=min(8, os.cpu_count() or 1),
            initializer=preparar_trabajador,
            initargs=(os.getpid(),)) as trabajadores:
        asyncio.run(principal(sys.argv[1], trabajadores))
