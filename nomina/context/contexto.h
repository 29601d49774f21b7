// The process context of a suite program: the records that `entrar` fills
// once from the call parameters and that every library service reads
// instead of taking connection data, database names or the user as
// arguments.
//
//   CL005_BD_MYSQL s;
//   s.conectar_sgbd(sgbd.servidor, sgbd.usuario, sgbd.password, sgbd.puerto);
//
// The records exist before main() runs, every text empty and every int 0,
// and live until the process ends. Threads: none of this locks; a program
// fills the records once, before it starts any thread, and only reads them
// afterwards. The messages (mensajes.h) are included for the programs that
// include this header for them.
#ifndef NOMINA_CONTEXT_CONTEXTO_H
#define NOMINA_CONTEXT_CONTEXTO_H

#include <string>

#include "nomina/context/bases.h"
#include "nomina/context/mensajes.h"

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
// before main() runs, empty in a program that names nothing.
extern std::string idprog;

// Names the program: one line at namespace scope in one source file of the
// program, outside any function and namespace.
//
//   NOMINA_PROGRAMA("recibos_nomina");
//
// It defines idp, from which idprog starts. A program that uses no process
// context needs no name; one that calls entrar without a name is refused
// there (message 101, naming NOMINA_PROGRAMA), and one that names itself
// twice fails to link with "multiple definition of `idp'". No program ever
// runs under another's name.
#define NOMINA_PROGRAMA(nombre) extern const char idp[] = nombre
// 2 at start; entrar sets 1 when the parameters come from the command line.
extern int t_apl;

// The company's settings and audit database, bd_ajustes(bd.nombre): where
// the process-monitor file, the audit log and mail read their tables.
inline std::string bd_ajustes() { return bd_ajustes(bd.nombre); }

#endif  // NOMINA_CONTEXT_CONTEXTO_H
