// The run journal of a payroll: the file "diario_recibos.txt" in the
// payroll's directory, which every run of that payroll appends to and which
// is also the lock that keeps two runs of one payroll from overlapping.
//
// One record per line, fields each ended by '|' ('%', '|' and line ends in
// a value written as %25, %7C, %0A, %0D):
//   inicio|PROCESO|USUARIO|correo or sin correo|
//   impreso|ID|                 the payslip was printed and kept
//   enviando|ID|ADDRESS|        the agent is about to be started
//   enviado|ID|ADDRESS|         the agent accepted the mail
//   incierto|ID|ADDRESS|REASON| the agent's fate is unknown
//   fallido|ID|STATE|REASON|    no payslip, or the mail was refused
//   bitacora|PROCESO|           the audit row was written
//   fin|PROCESO|SUMMARY|
// Each record is written and made durable (fsync) before the step it
// allows: a payslip is recorded printed before it is mailed, a mail is
// recorded as about to go before its agent starts, and as accepted as soon
// as the agent says so. A crash therefore loses nothing recorded; a mail
// recorded "enviando" with no outcome (the run died while the agent ran) is
// of unknown fate, and is not sent again unless a full resend is asked for.
// A line cut short by a crash is ignored.
//
// The lock is flock() on the open journal: held while the run lives,
// released by the kernel when the process ends, however it ends, and never
// passed to the programs the run starts.
#ifndef RECIBOS_NOMINA_DIARIO_H
#define RECIBOS_NOMINA_DIARIO_H

#include <string>
#include <unordered_map>

namespace recibos {

class DirectorioNomina;

class Diario {
 public:
  enum class Apertura {
    kAbierto,  // opened and locked
    kOcupado,  // another run of the payroll holds it (message written)
    kFalla,    // cannot be opened or is not the user's own (message written)
  };
  // What earlier runs left for one employee.
  enum class Previo { kNada, kEnviado, kIncierto };

  Diario() = default;
  ~Diario();
  Diario(const Diario&) = delete;
  Diario& operator=(const Diario&) = delete;

  // Opens the journal, making it when missing if `crear` (a journal that is
  // missing and not to be made is kFalla with no message).
  Apertura abrir(const DirectorioNomina& directorio,
                 const std::string& referencia, bool crear = true);

  // Read when the journal was opened.
  Previo previo(const std::string& id) const;

  // Adds a record to those waiting; asentar writes them and waits until
  // they are on disk. False after a 200 message: the run must stop taking
  // steps that the journal would not show.
  void anotar(const std::string& evento, const std::string& valor1,
              const std::string& valor2 = std::string(),
              const std::string& valor3 = std::string());
  bool asentar();

  const std::string& ruta() const { return ruta_; }

 private:
  void leer();

  int fd_ = -1;
  bool falta_fin_de_linea_ = false;  // the last line was cut short
  std::string ruta_;
  std::string pendiente_;
  std::unordered_map<std::string, Previo> previos_;
};

}  // namespace recibos

#endif  // RECIBOS_NOMINA_DIARIO_H
