// lighttpd with mod_cgi and mod_setenv on 127.0.0.1 and a free port, for
// the example programs as CGI programs: configured and logging in a
// directory of the test, stopped when the object goes.
//
//   Lighttpd web(NOMINA_LIGHTTPD, dir.ruta(),
//                {{"recibos.nom", NOMINA_RECIBOS}},
//                {{"NOMINA_SERVIDORES", dir.ruta() + "/servidores"}});
//   ASSERT_TRUE(web.activo()) << web.registro();
//   RespuestaHttp r = web.pedir("/recibos.nom?" + como_navegador(consulta));
#ifndef NOMINA_TESTS_SUPPORT_LIGHTTPD_H
#define NOMINA_TESTS_SUPPORT_LIGHTTPD_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct RespuestaHttp {
  std::string estado;     // the status line
  std::string cabeceras;  // the header lines, lower case
  std::string cuerpo;
};

using Pares = std::vector<std::pair<std::string, std::string>>;

class Lighttpd {
 public:
  // `raiz`/www is the document root, where each page of `paginas` (a file
  // name and the program that serves it) is made as an empty file; the
  // programs run with the variables of `entorno` set, from that directory.
  Lighttpd(const std::string& programa, const std::string& raiz,
           const Pares& paginas, const Pares& entorno = {});
  ~Lighttpd();
  Lighttpd(const Lighttpd&) = delete;
  Lighttpd& operator=(const Lighttpd&) = delete;

  bool activo() const { return activo_; }
  int puerto() const { return puerto_; }
  // The server's error log.
  std::string registro() const;
  // GET `ruta` (path and query string, as sent) over HTTP/1.0.
  RespuestaHttp pedir(const std::string& ruta) const;

 private:
  std::string raiz_;
  int puerto_ = 0;
  pid_t pid_ = -1;
  bool activo_ = false;
};

// As a browser writes a query string: bytes outside printable ASCII and the
// characters " # < > ' and the blank are percent-escaped; | and & are not.
std::string como_navegador(const std::string& texto);

#endif  // NOMINA_TESTS_SUPPORT_LIGHTTPD_H
