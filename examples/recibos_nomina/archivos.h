// Where a run keeps its files, made so that no other local user can plant
// anything in them:
//   - the working directory, TEMPORALES_DIR + "recibos_<ref>_XXXXXX/", made
//     by mkdtemp (new, mode 0700, never reused) and removed at the end; each
//     payslip in it is created with O_CREAT|O_EXCL|O_NOFOLLOW;
//   - the payroll's directory, DOCUMENTOS_DIR + "<ref>/", where the copies
//     of the payslips and the run journal live (TEMPORALES_DIR +
//     "recibos_<company database>_<ref>_diario/", private to the user, when
//     the company keeps no documents). The last component is opened without following a link
//     and must belong to the user who runs the program; a copy is written
//     to a new file and renamed over its name, so a link planted there is
//     replaced, never followed.
#ifndef RECIBOS_NOMINA_ARCHIVOS_H
#define RECIBOS_NOMINA_ARCHIVOS_H

#include <cstddef>
#include <string>

namespace recibos {

// Writes the whole buffer to `fd`, again after an interruption; false on
// failure (errno set).
bool escribir_todo(int fd, const char* datos, std::size_t largo);

// A name that stays one entry of the directory it is joined to: not empty,
// no '/', no control character, not "." or "..".
bool nombre_simple(const std::string& nombre);

class DirectorioTrabajo {
 public:
  ~DirectorioTrabajo();
  // Makes the directory; false after a 200 message.
  bool crear(const std::string& temporales, const std::string& referencia);
  // Creates the empty file `nombre` in it (O_EXCL, no link followed, 0600)
  // and gives its path; "" when that fails, with the reason in *falla.
  std::string nuevo_archivo(const std::string& nombre, std::string* falla);
  // Removes one file of it, once it is no longer needed (no message: the
  // end of the run empties the directory anyway).
  void quitar(const std::string& ruta);
  // Empties and removes it; false after a 200 message.
  bool eliminar();
  const std::string& ruta() const { return ruta_; }

 private:
  std::string ruta_;  // ends with '/'; "" before crear or after eliminar
};

class DirectorioNomina {
 public:
  ~DirectorioNomina();
  // Opens (making it when missing, if `crear`) the payroll's directory;
  // false after a 200 message, or silently when it is missing and not to be
  // made. `copias` tells whether the payslips are copied there (the company
  // keeps documents).
  bool abrir(const std::string& documentos, const std::string& temporales,
             const std::string& empresa, const std::string& referencia,
             bool crear = true);
  bool copias() const { return copias_; }
  // Copies the file `origen` to `nombre` in the directory, replacing what
  // stood there (a link included) without following it; false with the
  // reason in *falla.
  bool copiar(const std::string& origen, const std::string& nombre,
              std::string* falla) const;
  // A payslip printed straight into the directory: preparar makes a new
  // file beside `nombre` and gives the path to write it through ("" with
  // *falla); colocar renames it over `nombre` (false with *falla, the file
  // removed); descartar removes it when it was not written.
  std::string preparar(const std::string& nombre, std::string* temporal,
                       std::string* falla) const;
  bool colocar(const std::string& temporal, const std::string& nombre,
               std::string* falla) const;
  void descartar(const std::string& temporal) const;
  // The directory's descriptor, for the journal.
  int descriptor() const { return fd_; }
  const std::string& ruta() const { return ruta_; }

 private:
  int nuevo_temporal(const std::string& nombre, std::string* temporal) const;

  int fd_ = -1;
  bool copias_ = false;
  std::string ruta_;  // ends with '/'
};

}  // namespace recibos

#endif  // RECIBOS_NOMINA_ARCHIVOS_H
