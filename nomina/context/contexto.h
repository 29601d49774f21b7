// The process context of a suite program: the records that `entrar` fills
// once from the call parameters and that every library service reads
// instead of taking connection data, database names or the user as
// arguments; and `mensajes`, the one way the library reports a diagnostic.
//
//   mensajes("114: ERROR -> El usuario no es valido.");
//   // stdout: "Content-type: text/html\n\n114: ERROR -> ...\n"
//   // (HTML-escaped in the CGI form, see mensajes)
//
// The records exist before main() runs, every text empty and every int 0.
// The program is single-threaded; nothing here locks.
#ifndef NOMINA_PROCESS_CONTEXTO_H
#define NOMINA_PROCESS_CONTEXTO_H

#include <string>

// CGI environment; filled only when the program runs as a CGI program.
struct est_entorno {
  std::string consulta;        // QUERY_STRING, decoded (conver_char mode 1)
  std::string metodo;          // REQUEST_METHOD
  std::string ip_cliente;      // REMOTE_ADDR
  std::string agente_usuario;  // HTTP_USER_AGENT
};

// The call parameters, in the order given.
struct est_parametros {
  std::string cadena_conexion;  // parameter 1
  std::string cadena_proceso;   // parameter 2
  std::string parametro3;
  std::string parametro4;
  std::string parametro5;
};

// How to reach the database server: the four values every service passes,
// in this order, to CL005_BD_MYSQL::conectar_sgbd.
struct est_sgbd {
  std::string servidor;
  std::string usuario;
  std::string password;
  int puerto = 0;  // 3306 once entrar has read a port of 0 or none
};

// The company's databases.
struct est_bd {
  std::string nombre;  // company database
  std::string dato6;
  std::string dato7;
  std::string historica;  // employee tables of closed payrolls
  std::string dato9;
  std::string dato10;
  std::string dato11;
};

struct est_proceso {
  int numero = 0;  // selects how strictly entrar validates the user
};

// The user's privileges for this program, for the program's own use.
struct est_permisos {
  int insertar = 0;
  int actualizar = 0;
  int borrar = 0;
  std::string tipos_nom;
  std::string areas;
  std::string campos;
  std::string procesos;
};

extern est_entorno entorno;
extern est_parametros parametros;
extern est_sgbd sgbd;
extern est_bd bd;
extern est_proceso proceso;
extern est_permisos permisos;

// The program identifier: "tarelk_07" in the converter; each program of the
// suite carries its own, defined by the program itself with NOMINA_PROGRAMA
// (the library defines none).
extern const char idp[];
// ID_PROGRAMA of the privilege lookup and the audit log; a copy of idp
// before main() runs.
extern std::string idprog;

// Names the program: one line at namespace scope in one source file of the
// program, outside any function and namespace.
//
//   NOMINA_PROGRAMA("recibos_nomina");
//
// It defines idp, from which idprog starts. A program that uses the process
// context (or links the shared libnomina.so) and names nothing fails to link
// with "undefined reference to `idp'"; one that names itself twice, with
// "multiple definition of `idp'". No program ever runs under another's name.
#define NOMINA_PROGRAMA(nombre) extern const char idp[] = nombre
// 2 at start; entrar sets 1 when the parameters come from the command line.
extern int t_apl;
// Messages written so far by mensajes.
extern int c_msj;

namespace nomina::detail {
// Called by entrar when it takes the CGI form; see mensajes.
void tomar_forma_cgi();
}  // namespace nomina::detail

// The company's settings and audit database: bd.nombre with every "qelvar"
// replaced by "zd" ("qelvar_701" gives "zd_701"; "zd_701" stays). The
// process-monitor file, the audit log and mail read their tables there.
std::string bd_ajustes();

namespace nomina {
// The text result by which the companies file lookups and the directory
// listing report failure.
inline constexpr char kError[] = ":: error ::";
}  // namespace nomina

// Writes `texto` and a line end to standard output and flushes. The first
// call of the process writes "Content-type: text/html" and an empty line
// before it, whatever way the program was started.
//
// In the CGI form the line lands in an HTML page that shows request text
// (a user name, a payroll type), so it is written through html_texto:
// "114: ERROR -> <b>" arrives as "114: ERROR -&gt; &lt;b&gt;", which the
// browser shows as the text itself. The text goes out unchanged:
//   - in the command line form (t_apl 1, set by entrar);
//   - before entrar has decided the form (t_apl still 2), and in a program
//     that never calls entrar, unless a web server started the process
//     (GATEWAY_INTERFACE is set, as every CGI server sets it): then the
//     page is HTML already and the text is escaped.
// Once entrar takes the CGI form (one argument) the text is escaped for
// the rest of the process, while t_apl stays 2.
// Where the text is escaped, the header is followed by the start of a whole
// HTML5 document that declares its encoding, so a browser shows accented
// letters right:
//   <!DOCTYPE html>
//   <html lang="es">
//   <head><meta charset="utf-8"><title>IDPROG</title></head>
//   <body>
// (the end tags of body and html are optional and never written).
void mensajes(std::string texto);

// Writes `html`, markup the program built itself, to standard output as it
// stands (no line end added) and flushes; the header goes in front when
// nothing has been written yet, as for mensajes, and is never written twice.
// Every value in the markup must have gone through html_texto. Does not count
// as a message (c_msj).
//
//   pagina_html("<p>Cliente: " + html_texto(entorno.ip_cliente) + "</p>\n");
void pagina_html(const std::string& html);

#endif  // NOMINA_PROCESS_CONTEXTO_H
