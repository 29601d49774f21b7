#!/usr/bin/python3
"""A small mail agent in the list syntax, for the mail tests:

    agente_lista.py REGISTRO [-noenviar] -server S -port P -user U
                    -password W -from F -to T -subject A -body B
                    [-attach FILE1[,FILE2]]

Writes its arguments after REGISTRO to REGISTRO, each followed by a NUL
byte, so that a test sees exactly what the command interpreter handed over.
Unless -noenviar is given it then sends the message through the SMTP server
S:P (logging in as U with W) with the listed files attached. Exit status 0
when sent, 2 on wrong arguments, 3 when the server cannot be reached.
"""
import mimetypes
import os
import smtplib
import sys
from email.message import EmailMessage


def main(argv):
    if len(argv) < 2:
        return 2
    with open(argv[1], "wb") as registro:
        for argumento in argv[2:]:
            registro.write(os.fsencode(argumento) + b"\0")
    resto = argv[2:]
    if resto and resto[0] == "-noenviar":
        return 0
    if len(resto) % 2 != 0:
        return 2
    opciones = dict(zip(resto[0::2], resto[1::2]))
    mensaje = EmailMessage()
    mensaje["From"] = opciones["-from"]
    mensaje["To"] = opciones["-to"]
    mensaje["Subject"] = opciones["-subject"]
    mensaje.set_content(opciones["-body"])
    for archivo in filter(None, opciones.get("-attach", "").split(",")):
        tipo = mimetypes.guess_type(archivo)[0] or "application/octet-stream"
        principal, secundario = tipo.split("/", 1)
        with open(archivo, "rb") as f:
            mensaje.add_attachment(f.read(), maintype=principal,
                                   subtype=secundario,
                                   filename=os.path.basename(archivo))
    try:
        with smtplib.SMTP(opciones["-server"], int(opciones["-port"]),
                          timeout=20) as smtp:
            smtp.login(opciones["-user"], opciones["-password"])
            smtp.send_message(mensaje)
    except (OSError, smtplib.SMTPException):
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
