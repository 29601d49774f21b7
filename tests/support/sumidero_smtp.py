#!/usr/bin/python3
"""SMTP sink for the mail tests: accepts every message on 127.0.0.1 and
stores what arrived, one directory per message, so that a test can compare
sender, recipients, subject, body and attachments byte for byte.

    sumidero_smtp.py DIRECTORIO

Listens on a free port of 127.0.0.1 and writes its number to
DIRECTORIO/puerto once it accepts connections. Message N goes to
DIRECTORIO/correo_N/: remitente, destinatarios (one per line), usuario and
password (when the client authenticated), asunto, cuerpo, and
adjuntos/<file name> for each attachment. Runs until SIGTERM.
"""
import asyncio
import email
import email.policy
import os
import signal
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Guardar:
    def __init__(self, directorio):
        self.directorio = directorio
        self.cuenta = 0

    async def handle_DATA(self, server, session, envelope):
        self.cuenta += 1
        destino = os.path.join(self.directorio, "correo_%d" % self.cuenta)
        temporal = destino + ".parcial"
        os.makedirs(os.path.join(temporal, "adjuntos"))

        def escribir(nombre, datos):
            if isinstance(datos, str):
                datos = datos.encode("utf-8", "surrogateescape")
            with open(os.path.join(temporal, nombre), "wb") as f:
                f.write(datos)

        escribir("remitente", envelope.mail_from or "")
        escribir("destinatarios", "".join(d + "\n" for d in envelope.rcpt_tos))
        credencial = session.auth_data
        if isinstance(credencial, LoginPassword):
            escribir("usuario", credencial.login)
            escribir("password", credencial.password)
        # Lines end in CRLF on the wire; the files hold them as LF.
        datos = envelope.original_content.replace(b"\r\n", b"\n")
        mensaje = email.message_from_bytes(datos, policy=email.policy.default)
        escribir("asunto", str(mensaje.get("subject", "")))
        cuerpo = mensaje.get_body(preferencelist=("plain",))
        escribir("cuerpo", cuerpo.get_content() if cuerpo is not None else "")
        for adjunto in mensaje.iter_attachments():
            nombre = os.path.basename(adjunto.get_filename() or "sin_nombre")
            escribir(os.path.join("adjuntos", nombre),
                     adjunto.get_payload(decode=True) or b"")
        os.rename(temporal, destino)
        return "250 OK"


def autenticar(server, session, envelope, mechanism, auth_data):
    # Every login is accepted; the sink only records what was given.
    return AuthResult(success=True, auth_data=auth_data)


async def principal(directorio):
    manejador = Guardar(directorio)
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
    asyncio.run(principal(sys.argv[1]))
