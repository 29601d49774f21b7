// Program entry: reads the call parameters of a suite program, from the
// command line or from a CGI query string, fills the process context records
// and checks the user and the user's privileges for this program against the
// company database.
//
//   int main(int argc, char** argv) {
//     if (entrar(argc, argv) != 0) return 1;  // the refusal is already written
//     ...                                     // sgbd, bd, proceso, permisos set
//   }
#ifndef NOMINA_PROGRAM_ENTRADA_H
#define NOMINA_PROGRAM_ENTRADA_H

// 0 when the program may run, 1 when it must stop; every refusal has been
// written through mensajes as one numbered line (100 to 134).
//
// A program that names nothing (no NOMINA_PROGRAMA, idprog empty) is
// refused first (101). argc < 2: refused (100). argc == 2: the CGI form;
// the one argument is ignored and the parameters are the '&'-terminated
// fields of QUERY_STRING, decoded with conver_char mode 1 (also fills
// `entorno`); from then on mensajes writes its lines HTML-escaped. argc > 2: the command line form,
// arguments 1 to 5, later ones ignored; t_apl becomes 1.
// Parameter 1 is the connection string (11 '|'-terminated fields: server,
// user, password, port, company database, 6, 7, historical database, 9, 10,
// 11; a port of 0, empty or not a number is 3306), parameter 2 the process
// string (2 fields, the second the process number).
//
// The database server named in the connection string must be one that the
// installation lists, before anything connects to it: the file named by
// NOMINA_SERVIDORES (ignored in a set-user-ID or set-group-ID process), else
// /etc/nomina/servidores, holds one server per line as "host [port]" (the
// port 3306 when left out; host names compared ignoring case; '#' starts a
// comment; any other line names nothing). In the CGI form the list must
// exist and name the server: otherwise "113: ERROR -> No es posible leer la
// lista de servidores de base de datos autorizados: <file>" or "112: ERROR
// -> El servidor de base de datos no esta autorizado en esta instalacion:
// <host>, puerto <port>.". From the command line a missing list leaves the
// server unchecked; a list that exists is applied as in the CGI form. This
// check comes before all others that follow the reading of the parameters,
// and holds for every process number.
//
// Process numbers 1 to 99 are accepted at once, without a database session.
// Any other number needs a server login with the user and password given, a
// row of the user in 01_36_usuarios_r1 (100-199: with the same PASSWORD;
// 200 and up: SESION not "0") and a row in 01_36_usuarios_r2 for idprog,
// which fills `permisos`. The session is closed before entrar returns. The
// password is never written; connection failures show it as asterisks.
int entrar(int argc, char** argv);

#endif  // NOMINA_PROGRAM_ENTRADA_H
