// What the mail tests share: an SMTP sink on 127.0.0.1 that stores what it
// receives, the mail agents' templates, and reading what the recording agent
// was handed.
//
//   Sumidero sumidero("envios", "clave");  // only this login is accepted
//   correo(0, plantilla_s_nail(), "127.0.0.1", sumidero.puerto(), ...);
//   std::string dir = sumidero.correo(1);  // dir + "/asunto", "/cuerpo", ...
//   std::string eml = sumidero.eml(1);     // the whole message as sent
#ifndef NOMINA_TESTS_MAIL_SUMIDERO_H
#define NOMINA_TESTS_MAIL_SUMIDERO_H

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/temporal.h"

// Starts the sink (sumidero_smtp.py) on a free loopback port and stops it
// when destroyed. With a password, only that login (and that user, when one
// is given) is accepted: a message sent with other credentials never
// arrives. The sink never writes a password to disk.
class Sumidero {
 public:
  Sumidero() : Sumidero("", "") {}
  Sumidero(const std::string& usuario, const std::string& password);
  ~Sumidero();
  Sumidero(const Sumidero&) = delete;
  Sumidero& operator=(const Sumidero&) = delete;

  // False when the sink did not come up.
  bool activo() const { return !puerto_.empty(); }
  // The port as text, as the mail settings hold it.
  const std::string& puerto() const { return puerto_; }
  // Directory of the n-th message received (from 1), holding the files
  // remitente, destinatarios, usuario (the login name), asunto, cuerpo and
  // adjuntos/<name>; waits up to 10 s, empty when it did not arrive.
  std::string correo(int n) const;
  // The n-th message exactly as the client sent it (a .eml file, lines
  // ending in CRLF), once correo(n) has arrived; empty when it did not.
  std::string eml(int n) const;
  // The sink's directory: every file the sink has written is below it.
  const std::string& directorio() const { return dir_.ruta(); }
  // Messages received so far.
  int recibidos() const;

 private:
  DirectorioTemporal dir_;
  pid_t pid_ = -1;
  std::string puerto_;
};

// Reads the argument list of every process of the machine
// (/proc/*/cmdline), over and over, from a thread of its own, from its
// construction until detener(): every list that holds `secreto` is kept,
// and the lists that hold `visto` are counted (to show that the processes
// looked for were there to be seen).
//
//   VigiaDeOrdenes vigia("Clave-7f3a", "s-nail");
//   ... send the mail ...
//   vigia.detener();
//   EXPECT_TRUE(vigia.con_secreto().empty());
//   EXPECT_GT(vigia.vistos(), 0);
class VigiaDeOrdenes {
 public:
  VigiaDeOrdenes(const std::string& secreto, const std::string& visto);
  ~VigiaDeOrdenes() { detener(); }
  VigiaDeOrdenes(const VigiaDeOrdenes&) = delete;
  VigiaDeOrdenes& operator=(const VigiaDeOrdenes&) = delete;

  void detener();
  // Meaningful once detener() has returned.
  const std::vector<std::string>& con_secreto() const { return con_secreto_; }
  int vistos() const { return vistos_; }

 private:
  std::atomic<bool> hecho_{false};
  std::vector<std::string> con_secreto_;
  int vistos_ = 0;
  std::thread hilo_;
};

// A loopback port on which nothing listens.
std::string puerto_cerrado();

// The company template for s-nail, in the "-a $archivo1 -a $archivo2" syntax
// (the one docs/correo.md shows): the password from the agent's environment,
// NOMINA_CORREO_PASSWORD, never on a command line.
std::string plantilla_s_nail();

// The template as companies wrote it before, with $password on the agent's
// command line and the agent's obsolete credential variables: still served.
std::string plantilla_s_nail_anterior();

// A template for the test's own agent in the "-attach $archivo1,$archivo2"
// syntax; the agent writes the arguments it got to `registro` and, when
// `enviar`, sends the message to the SMTP server. Puts the agent's folder on
// PATH, so that the template stays short.
std::string plantilla_lista(const std::string& registro, bool enviar);

// The arguments that the recording agent wrote to `registro`.
std::vector<std::string> argumentos_registrados(const std::string& registro);

#endif  // NOMINA_TESTS_MAIL_SUMIDERO_H
