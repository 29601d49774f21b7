/*
 * Composes the CREATE TABLE statements of the payroll tables as text; running them is left to the
 * caller. Constant arrays describe the columns, and a Tabla joins one array to a name, a key and a
 * layout. A method reaches its Tabla directly when the caller names the table, through a search
 * for contained text in one list, or by exact name over the four lists. Each way ends in
 * sentencia, which expands the numbered columns, or in an error text returned in place of a
 * statement. The descriptions are constants, so the calls need no order.
 */
#include "nomina/database/tablas.h"

#include <cstddef>

#include "nomina/text/cadenas.h"

namespace {

// One column: name, type and default as they are written in the statement.
// A run of numbered columns is one entry whose name holds "##" for the
// two-digit number 01, 02, ... `veces`; with `bloque` > 1 the entry and the
// next bloque - 1 entries repeat together, in turn, for each number.
struct Columna {
  // Without "##" a repeated entry would give the same column name each time, and the server
  // refuses duplicate columns.
  const char* nombre;
  const char* tipo;
  // SQL text pasted after DEFAULT, so a text or date carries its own quotes, as in '1970-01-01',
  // and a number has none. It cannot be null or left out, since sentencia appends it for each
  // column.
  const char* defecto;
  // Read only from the first entry of a block: EJECUTA_C##_A and EJECUTA_C##_B keep 1 here, yet
  // are written 8 times because CONDICION_## says 8. At most 99, as numerado writes two digits.
  int veces = 1;
  // Also the step of the outer loop in sentencia, so it must be at least 1; with 0 that loop would
  // stay on the same entry. The entries it covers must all lie in the same array, because
  // sentencia reads them by position.
  int bloque = 1;
};

// One table: its name (empty for the tables whose name the caller chooses),
// the width of its column-name field, its key and its columns, and what ends
// each column clause.
struct Tabla {
  // N is deduced from the array, so adding a column needs no count changed elsewhere. Only the
  // array's address is kept, so the array must outlive the Tabla; the ones above have static
  // storage.
  template <std::size_t N>
  constexpr Tabla(const char* n, int ancho, const char* k,
                  const Columna (&c)[N], const char* sep = ", ")
      : nombre(n),
        ancho_nombre(ancho),
        clave(k),
        columnas(c),
        num_columnas(N),
        separador(sep) {}
  const char* nombre;
  // Must exceed the longest expanded name, because the padding is the only blank between name and
  // type. CERRARNOM_CPTOS_ELIM_CAMB has 25 characters, and its table uses 29.
  int ancho_nombre;
  // Pasted as it is inside "primary key ( ... )", so it holds column names joined by commas, and
  // each of them must be a column that the table's entries produce.
  const char* clave;
  const Columna* columnas;
  // Counts entries of the array, not columns of the table: kEmpleadosR2 has 5 entries and gives 1
  // + 30 + 20 + 10 + 10 = 71 columns.
  std::size_t num_columnas;
  // Written after the last column too, because the primary key clause follows it, so it must
  // contain the comma.
  const char* separador;
};

// 01_01_tipos_nom
constexpr Columna kTiposNom[] = {
    {"ID_TIPO_NOMINA", "char(3)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"},
    {"DIAS_HORAS", "decimal(5,2)", "0"},
    {"CLASIFICADORES", "varchar(64)", "''"},
    {"ABRIRNOM_TPOCAL", "decimal(1,0)", "0"},
    {"ABRIRNOM_TPOCAL_CAMB_NA", "decimal(1,0)", "0"},
    {"ABRIRNOM_TPOCAL_CAMB_NH", "decimal(1,0)", "0"},
    {"ABRIRNOM_GPOEMP", "decimal(1,0)", "0"},
    {"ABRIRNOM_GPOEMP_CAMB", "decimal(1,0)", "0"},
    {"CERRARNOM_CPTOS_ELIM", "decimal(1,0)", "0"},
    {"CERRARNOM_CPTOS_ELIM_CAMB", "decimal(1,0)", "0"},
    {"CPTOS_FIJOS_LISTA", "varchar(250)", "''"},
    {"CPTOS_FIJOS_GRABAR", "decimal(1,0)", "0"},
    {"CPTOS_FIJOS_LIGAS", "decimal(1,0)", "0"},
    {"VIGENCIA", "decimal(1,0)", "0"},
    {"VIGENCIA_FECHA_01", "date", "'1970-01-01'"},
    {"VIGENCIA_FECHA_02", "date", "'1970-01-01'"},
};
// 01_03_conceptos_nom
constexpr Columna kConceptosNom[] = {
    {"ID_CONCEPTO_TIPO", "char(1)", "''"},
    {"ID_CONCEPTO_CODIGO", "char(3)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"},
    {"GRUPO", "char(3)", "''"},
    {"ORDEN_CALCULO", "char(3)", "''"},
    {"AFECTACION_ISR_GEL", "char(1)", "''"},
    {"AFECTACION_ISR_PCN", "char(1)", "''"},
    {"AFECTACION_ISR_IMP", "decimal(14,5)", "0"},
    {"FRECUENCIA", "char(1)", "''"},
    {"APLICACION", "char(1)", "''"},
    {"OPERACION", "char(1)", "''"},
    {"TI_PRECISION", "decimal(2,0)", "2"},
    {"MAXIMO", "decimal(14,5)", "0"},
    {"MINIMO", "decimal(14,5)", "0"},
    {"RELACIONAR_CPTO_##", "varchar(4)", "''", 10},
    {"AJUSTAR", "decimal(1,0)", "0"},
    {"AJUSTAR_LN", "varchar(250)", "''"},
    {"CONVERTIR_CERO", "decimal(1,0)", "0"},
    {"CONVERTIR_CERO_LN", "varchar(250)", "''"},
    {"FORMULA", "varchar(250)", "''"},
    {"CONDICION_##", "varchar(250)", "''", 8,
     3},  // in turn: CONDICION_01, EJECUTA_C01_A, ...
    {"EJECUTA_C##_A", "varchar(250)", "''"},
    {"EJECUTA_C##_B", "varchar(250)", "''"},
    {"TITULO_COM_##", "varchar(50)", "''", 10},
    {"UNIDADES", "varchar(250)", "''"},
    {"SEGMENTO_CUENTA", "varchar(50)", "''"},
    {"VIGENCIA", "decimal(1,0)", "0"},
    {"VIGENCIA_FECHA_01", "date", "'1970-01-01'"},
    {"VIGENCIA_FECHA_02", "date", "'1970-01-01'"},
};
// 01_05_tablas_r1
constexpr Columna kTablasR1[] = {
    {"ID_TABLA", "char(3)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"},
    {"VIGENCIA", "decimal(1,0)", "0"},
    {"VIGENCIA_FECHA_01", "date", "'1970-01-01'"},
    {"VIGENCIA_FECHA_02", "date", "'1970-01-01'"},
};
// 01_05_tablas_r2
constexpr Columna kTablasR2[] = {
    {"ID_TABLA", "char(3)", "''"},        {"CONSECUTIVO", "char(4)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"}, {"INFERIOR", "decimal(14,5)", "0"},
    {"SUPERIOR", "decimal(14,5)", "0"},   {"IMPORTE_01", "decimal(14,5)", "0"},
    {"IMPORTE_02", "decimal(8,5)", "0"},  {"IMPORTE_03", "decimal(14,5)", "0"},
    {"IMPORTE_04", "decimal(8,5)", "0"},
};
// 01_07_catalogos_r1
constexpr Columna kCatalogosR1[] = {
    {"ID_CATALOGO", "char(8)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"},
    {"REFERENCIA", "varchar(250)", "''"},
};
// 01_07_catalogos_r2
constexpr Columna kCatalogosR2[] = {
    {"ID_CATALOGO", "char(8)", "''"},
    {"ID_CODIGO", "char(8)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"},
    {"DEP_CATALOGO", "char(8)", "''"},
    {"DEP_CODIGO", "char(8)", "''"},
    {"VAR_01", "varchar(1)", "''"},
    {"VAR_02", "varchar(80)", "''"},
    {"IMPORTE_01", "decimal(1,0)", "0"},
    {"IMPORTE_02", "decimal(14,5)", "0"},
    {"FECHA_01", "date", "'1970-01-01'"},
    {"FECHA_02", "date", "'1970-01-01'"},
    {"SEGMENTO_CUENTA", "varchar(50)", "''"},
    {"VIGENCIA", "decimal(1,0)", "0"},
    {"VIGENCIA_FECHA_01", "date", "'1970-01-01'"},
    {"VIGENCIA_FECHA_02", "date", "'1970-01-01'"},
};
// Employee table (any name)
constexpr Columna kEmpleados[] = {
    {"ID_EMPLEADO", "char(8)", "''"},
    {"APELLIDO_PATERNO", "varchar(25)", "''"},
    {"APELLIDO_MATERNO", "varchar(25)", "''"},
    {"NOMBRE", "varchar(30)", "''"},
    {"SEXO", "char(1)", "'M'"},
    {"RFC", "varchar(15)", "''"},
    {"CURP", "varchar(20)", "''"},
    {"SEGURIDAD_SOCIAL", "varchar(15)", "''"},
    {"FECHA_IR", "date", "'1970-01-01'"},
    {"BAJA", "char(1)", "'N'"},
    {"FECHA_BAJA", "date", "'1970-01-01'"},
    {"CAUSA_BAJA", "varchar(89)", "''"},
    {"TIPO_CONTRATO", "varchar(89)", "''"},
    {"VEN_CONTRATO", "date", "'1970-01-01'"},
    {"AREA", "varchar(89)", "''"},
    {"DEPTO", "varchar(89)", "''"},
    {"SUBDEPTO", "varchar(89)", "''"},
    {"PUESTO", "varchar(89)", "''"},
    {"PLAZA", "varchar(80)", "''"},
    {"CLASIFICADOR", "char(1)", "'1'"},
    {"DHQ_TRABAJA", "decimal(5,2)", "0"},
    {"TURNO", "varchar(89)", "''"},
    {"SUELDO_ACTUAL", "decimal(14,5)", "0"},
    {"SUELDO_ACTUAL_FMOD", "date", "'1970-01-01'"},
    {"SUELDO_ANTERIOR", "decimal(14,5)", "0"},
    {"SCOMPLE_01", "decimal(14,5)", "0"},
    {"SCOMPLE_01_FMOD", "date", "'1970-01-01'"},
    {"SCOMPLE_01_ANTERIOR", "decimal(14,5)", "0"},
    {"SCOMPLE_02", "decimal(14,5)", "0"},
    {"SCOMPLE_02_FMOD", "date", "'1970-01-01'"},
    {"SCOMPLE_02_ANTERIOR", "decimal(14,5)", "0"},
    {"SCOMPLE_03", "decimal(14,5)", "0"},
    {"SCOMPLE_03_FMOD", "date", "'1970-01-01'"},
    {"SCOMPLE_03_ANTERIOR", "decimal(14,5)", "0"},
    {"SCOMPLE_04", "decimal(14,5)", "0"},
    {"SCOMPLE_04_FMOD", "date", "'1970-01-01'"},
    {"SCOMPLE_04_ANTERIOR", "decimal(14,5)", "0"},
    {"SCOMPLE_05", "decimal(14,5)", "0"},
    {"SCOMPLE_05_FMOD", "date", "'1970-01-01'"},
    {"SCOMPLE_05_ANTERIOR", "decimal(14,5)", "0"},
    {"FORMA_PAGO", "varchar(89)", "''"},
    {"ID_BANCO", "varchar(89)", "''"},
    {"CUENTA_BANCO", "varchar(25)", "''"},
    {"ZONA_ECONOMICA", "varchar(89)", "''"},
    {"CUENTA_POLIZA", "varchar(80)", "''"},
    {"SINDICATO", "char(1)", "'N'"},
    {"DIRECCION", "varchar(70)", "''"},
    {"COLONIA", "varchar(40)", "''"},
    {"MUNICIPIO", "varchar(35)", "''"},
    {"CIUDAD", "varchar(25)", "''"},
    {"ESTADO", "varchar(25)", "''"},
    {"CPOSTAL", "varchar(5)", "''"},
    {"TELEFONOS", "varchar(80)", "''"},
    {"CORREOS", "varchar(150)", "''"},
    {"KIOSCO_USUARIO", "varchar(50)", "''"},
    {"KIOSCO_PASSWORD", "varchar(16)", "''"},
    {"KIOSCO_BANDERAS", "varchar(80)", "''"},
    {"KIOSCO_PARAMETROS", "varchar(150)", "''"},
    {"OPA_TIPO", "varchar(20)", "''"},
    {"OPA_FECHA", "date", "'1970-01-01'"},
    {"OPA_HORA", "varchar(8)", "''"},
};
// Payroll movement table (any name)
constexpr Columna kNominas[] = {
    {"ID_EMPLEADO", "char(8)", "''"},
    {"ID_CONCEPTO_TIPO", "char(1)", "''"},
    {"ID_CONCEPTO_CODIGO", "char(3)", "''"},
    {"CONSECUTIVO", "char(3)", "''"},
    {"ORDEN_CALCULO", "char(3)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"},
    {"FRECUENCIA", "char(1)", "''"},
    {"APLICACION", "char(1)", "''"},
    {"OPERACION", "char(1)", "''"},
    {"IMPORTE", "decimal(14,5)", "0"},
    {"VAR_##", "decimal(14,5)", "0", 3},
    {"COM_##", "decimal(14,5)", "0", 10},
    {"FECHA_01", "date", "'1970-01-01'"},
    {"FECHA_02", "date", "'1970-01-01'"},
    {"CUENTA", "varchar(80)", "''"},
    {"REFERENCIA", "varchar(80)", "''"},
    {"NUMCAL", "decimal(3,0)", "0"},
    {"BLOQUEADO", "decimal(1,0)", "0"},
};
// Report layout table (any name)
constexpr Columna kReportes[] = {
    {"ID_GRUPO", "decimal(1,0)", "0"},
    {"RENGLON", "decimal(3,0)", "0"},
    {"COLUMNA", "decimal(3,0)", "0"},
    {"FORMULA", "varchar(250)", "''"},
    {"CONDICION", "varchar(250)", "''"},
    {"EJECUTAR", "varchar(250)", "''"},
    {"TIPO", "char(1)", "''"},
    {"MASCARA", "varchar(25)", "''"},
    {"LONGITUD", "decimal(3,0)", "0"},
    {"LETRA", "varchar(50)", "''"},
    {"TITULO_##", "varchar(16)", "''", 3},
    {"TOTALIZAR", "decimal(1,0)", "0"},
    {"NOTA", "varchar(150)", "''"},
};
// 01_11_id_empresa
constexpr Columna kIdEmpresa[] = {
    {"ID_EMPRESA", "decimal(3,0)", "0"},
    {"RAZON_SOCIAL", "varchar(250)", "''"},
    {"RFC", "varchar(15)", "''"},
    {"SEGURIDAD_SOCIAL", "varchar(15)", "''"},
    {"DIRECCION", "varchar(70)", "''"},
    {"COLONIA", "varchar(40)", "''"},
    {"MUNICIPIO", "varchar(35)", "''"},
    {"CIUDAD", "varchar(25)", "''"},
    {"CPOSTAL", "varchar(5)", "''"},
    {"TELEFONOS", "varchar(80)", "''"},
    {"PAGINA_WEB", "varchar(80)", "''"},
    {"CORREO", "varchar(80)", "''"},
    {"BANCO_01_ID", "char(8)", "''"},
    {"BANCO_01_CTA", "varchar(25)", "''"},
    {"BANCO_02_ID", "char(8)", "''"},
    {"BANCO_02_CTA", "varchar(25)", "''"},
    {"BANCO_03_ID", "char(8)", "''"},
    {"BANCO_03_CTA", "varchar(25)", "''"},
    {"BANCO_04_ID", "char(8)", "''"},
    {"BANCO_04_CTA", "varchar(25)", "''"},
    {"BANCO_05_ID", "char(8)", "''"},
    {"BANCO_05_CTA", "varchar(25)", "''"},
    {"DOCUMENTOS_DIR", "varchar(250)", "''"},
    {"DOCUMENTOS_URL", "varchar(250)", "''"},
    {"TEMPORALES_DIR", "varchar(250)", "''"},
    {"TEMPORALES_URL", "varchar(250)", "''"},
    {"CFDI_CERTIFICADO", "varchar(250)", "''"},
    {"CFDI_LLAVE", "varchar(250)", "''"},
    {"CFDI_PASSWORD", "varchar(50)", "''"},
    {"CFDI_COMPLEMENTO_01", "varchar(250)", "''"},
    {"CFDI_COMPLEMENTO_02", "varchar(250)", "''"},
    {"CFDI_DIR", "varchar(250)", "''"},
    {"CFDI_URL", "varchar(250)", "''"},
    {"CORREO_AGENTE", "varchar(250)", "''"},
    {"CORREO_SERVIDOR", "varchar(80)", "''"},
    {"CORREO_PUERTO", "varchar(5)", "''"},
    {"CORREO_USUARIO", "varchar(50)", "''"},
    {"CORREO_PASSWORD", "varchar(50)", "''"},
    {"CORREO_REMITENTE", "varchar(50)", "''"},
    {"KIOSCO_SERVIDOR", "varchar(50)", "''"},
    {"KIOSCO_PUERTO", "varchar(5)", "''"},
    {"KIOSCO_USUARIO", "varchar(50)", "''"},
    {"KIOSCO_PASSWORD", "varchar(50)", "''"},
    {"ADICIONAL_##", "varchar(80)", "''", 5},
};
// 01_16_empleados_r2
constexpr Columna kEmpleadosR2[] = {
    {"ID_EMPLEADO", "char(8)", "''"},
    {"DCA_##", "varchar(80)", "''", 30},
    {"DCN_##", "decimal(14,5)", "0", 20},
    {"DCF_##", "date", "'1970-01-01'", 10},
    {"TMB_##", "varchar(50)", "''", 10},
};
// 01_21_apl_dist_aus
constexpr Columna kAplDistAus[] = {
    {"ID_EMPLEADO", "char(8)", "''"},
    {"ID_TIPO_NOMINA", "char(3)", "''"},
    {"ID_CONCEPTO_TIPO", "char(1)", "''"},
    {"ID_CONCEPTO_CODIGO", "char(3)", "''"},
    {"CONSECUTIVO", "char(3)", "''"},
    {"TIPO_AUSENTISMO", "char(1)", "''"},
    {"FOLIO", "varchar(50)", "''"},
    {"FECHA_INICIO", "date", "'1970-01-01'"},
    {"FECHA_FIN", "date", "'1970-01-01'"},
    {"FECHA_APLICACION", "date", "'1970-01-01'"},
    {"DIAS_PERIODO", "decimal(5,2)", "0"},
    {"DIAS_APLICADOS", "decimal(5,2)", "0"},
    {"ACTIVADO", "decimal(1,0)", "0"},
};
// 01_21_captura_masiva
constexpr Columna kCapturaMasiva[] = {
    {"ID_SUPERVISOR", "varchar(20)", "''"},
    {"ID_CECO", "varchar(24)", "''"},
    {"ID_NOMINA", "varchar(11)", "''"},
    {"CONSECUTIVO", "char(6 )", "''"},
    {"ID_EMPLEADO", "char(8)", "''"},
    {"CONCEPTO", "char(4)", "''"},
    {"IMPORTE", "decimal(14,5)", "0"},
    {"FECHA_01", "date", "'1970-01-01'"},
    {"FECHA_02", "date", "'1970-01-01'"},
    {"REFERENCIA", "varchar(50)", "''"},
    {"COM_##", "decimal(14,5)", "0", 10},
};
// 01_26_indice_nom
constexpr Columna kIndiceNom[] = {
    {"ID_TABLA_NOM", "char(11)", "''"},
    {"ID_TABLA_EST", "char(11)", "''"},
    {"ID_TIPO_NOMINA", "char(3)", "''"},
    {"ANIO", "varchar(4)", "''"},
    {"MES", "varchar(2)", "''"},
    {"NUMERO", "varchar(3)", "''"},
    {"DESCRIPCION", "varchar(80)", "''"},
    {"FECHA_INICIO", "date", "'1970-01-01'"},
    {"FECHA_FIN", "date", "'1970-01-01'"},
    {"ACUMULAR", "decimal(1,0)", "0"},
    {"ESTADO", "char(1)", "''"},
    {"A_NE", "decimal(6,0)", "0"},
    {"A_PGRAVADAS", "decimal(16,5)", "0"},
    {"A_PEXENTAS", "decimal(16,5)", "0"},
    {"A_PLIBRES", "decimal(16,5)", "0"},
    {"A_TOTPER", "decimal(16,5)", "0"},
    {"A_TOTDED", "decimal(16,5)", "0"},
    {"A_NETO", "decimal(16,5)", "0"},
    {"B_NE", "decimal(6,0)", "0"},
    {"B_PGRAVADAS", "decimal(16,5)", "0"},
    {"B_PEXENTAS", "decimal(16,5)", "0"},
    {"B_PLIBRES", "decimal(16,5)", "0"},
    {"B_TOTPER", "decimal(16,5)", "0"},
    {"B_TOTDED", "decimal(16,5)", "0"},
    {"B_NETO", "decimal(16,5)", "0"},
};
// 01_31_prestamos
constexpr Columna kPrestamos[] = {
    {"ID_EMPLEADO", "char(8)", "''"},
    {"ID_CONCEPTO_TIPO", "char(1)", "''"},
    {"ID_CONCEPTO_CODIGO", "char(3)", "''"},
    {"CONSECUTIVO", "char(3)", "''"},
    {"MONTO", "decimal(14,5)", "0"},
    {"DESCONTAR", "decimal(14,5)", "0"},
    {"ACTUAL", "decimal(14,5)", "0"},
    {"ACUMULADO", "decimal(14,5)", "0"},
    {"SALDO", "decimal(14,5)", "0"},
    {"VAR_##", "decimal(14,5)", "0", 3},
    {"FECHA_INICIO", "date", "'1970-01-01'"},
    {"FECHA_TERMINACION", "date", "'1970-01-01'"},
    {"ACTIVADO", "decimal(1,0)", "0"},
};
// 01_36_usuarios_r1
constexpr Columna kUsuariosR1[] = {
    {"ID_TIPO", "char(1)", "''"},
    {"ID_USUARIO", "varchar(50)", "''"},
    {"PASSWORD", "varchar(16)", "''"},
    {"NOMBRE", "varchar(70)", "''"},
    {"SESION", "decimal(1,0)", "0"},
    {"VIGENCIA", "decimal(1,0)", "0"},
    {"VIGENCIA_FECHA_01", "date", "'1970-01-01'"},
    {"VIGENCIA_FECHA_02", "date", "'1970-01-01'"},
};
// 01_36_usuarios_r2
constexpr Columna kUsuariosR2[] = {
    {"ID_TIPO", "char(1)", "''"},         {"ID_USUARIO", "varchar(50)", "''"},
    {"ID_PROGRAMA", "varchar(25)", "''"}, {"INSERTAR", "decimal(1,0)", "0"},
    {"ACTUALIZAR", "decimal(1,0)", "0"},  {"BORRAR", "decimal(1,0)", "0"},
    {"TIPOSNOM", "varchar(250)", "''"},   {"AREAS", "varchar(250)", "''"},
    {"CAMPOS", "varchar(250)", "''"},     {"PROCESOS", "varchar(250)", "''"},
};
// 01_36_usupervisor_r1
constexpr Columna kUsupervisorR1[] = {
    {"ID_SUPERVISOR", "varchar(20)", "''"},
    {"NUMERO", "varchar(8)", "''"},
    {"VIGENCIA", "decimal(1,0)", "0"},
    {"VIGENCIA_FECHA_01", "date", "'1970-01-01'"},
    {"VIGENCIA_FECHA_02", "date", "'1970-01-01'"},
};
// 01_36_usupervisor_r2
constexpr Columna kUsupervisorR2[] = {
    {"ID_SUPERVISOR", "varchar(20)", "''"}, {"ID_CECO", "varchar(24)", "''"},
    {"ID_NOMINA", "varchar(11)", "''"},     {"CONCEPTOS", "varchar(250)", "''"},
    {"VIGENCIA_F", "date", "'1970-01-01'"}, {"VIGENCIA_H", "char(8)", "''"},
    {"CIERRE_F", "date", "'1970-01-01'"},   {"CIERRE_H", "char(8)", "''"},
    {"ESTADO", "decimal(1,0)", "1"},
};
// 01_91_bitacora_mov
constexpr Columna kBitacoraMov[] = {
    {"ID_USUARIO", "varchar(50)", "''"},
    {"FECHA_MOV", "date", "'1970-01-01'"},
    {"HORA_MOV", "char(8)", "''"},
    {"IP_CLIENTE", "varchar(40)", "''"},
    {"ID_PROGRAMA", "varchar(25)", "''"},
    {"MOVIMIENTO", "varchar(80)", "''"},
    {"DESCRIPCION", "varchar(264)", "''"},
};
// 05_01_vacaciones_r1
constexpr Columna kVacacionesR1[] = {
    {"ID_EMPLEADO", "char(8)", "''"},
    {"ID_PERIODO", "char(4)", "''"},
    {"ID_TABLA", "char(3)", "''"},
    {"INICIO_PERIODO", "date", "'1970-01-01'"},
    {"FIN_PERIODO", "date", "'1970-01-01'"},
    {"DIAS_TABLA", "decimal(4,0)", "0"},
    {"DIAS_TOMADOS", "decimal(4,0)", "0"},
    {"DIAS_SALDO", "decimal(4,0)", "0"},
};
// 05_01_vacaciones_r2
constexpr Columna kVacacionesR2[] = {
    {"ID_EMPLEADO", "char(8)", "''"},
    {"ID_PERIODO", "char(4)", "''"},
    {"ID_TIPO_NOMINA", "char(3)", "''"},
    {"NUM_NOMINA", "char(3)", "''"},
    {"PERIODO_NOMINA_I", "date", "'1970-01-01'"},
    {"PERIODO_NOMINA_F", "date", "'1970-01-01'"},
    {"ID_CONCEPTO_TIPO", "char(1)", "''"},
    {"ID_CONCEPTO_CODIGO", "char(3)", "''"},
    {"DIAS", "decimal(3,0)", "0"},
    {"AUTORIZACION", "varchar(50)", "''"},
    {"APLICADOS", "decimal(1,0)", "0"},
};
// 99_01_codigos_postales
constexpr Columna kCodigosPostales[] = {
    {"CONSECUTIVO", "char(8)", "''"}, {"CODIGO_POSTAL", "char(5)", "''"},
    {"COLONIA", "varchar(50)", "''"}, {"MUNICIPIO", "varchar(50)", "''"},
    {"CIUDAD", "varchar(50)", "''"},  {"ESTADO", "varchar(50)", "''"},
};

// The order gives the index: 01_05_tablas_r1 is the third entry, hence 2. buscar builds its text
// from this same array, so an entry can be added without changing a number elsewhere, provided its
// name fits in the 20 characters that kListaConfig allows.
constexpr Tabla kTablasConfig[] = {
    {"01_01_tipos_nom", 29, "ID_TIPO_NOMINA", kTiposNom},
    {"01_03_conceptos_nom", 21, "ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO",
     kConceptosNom},
    {"01_05_tablas_r1", 21, "ID_TABLA", kTablasR1},
    {"01_05_tablas_r2", 17, "ID_TABLA, CONSECUTIVO", kTablasR2},
    {"01_07_catalogos_r1", 17, "ID_CATALOGO", kCatalogosR1},
    {"01_07_catalogos_r2", 21, "ID_CATALOGO, ID_CODIGO", kCatalogosR2},
};

// The name is empty because sentencia receives the caller's. This table and the next two stay out
// of the lists, where an empty name would add a slot of blanks to the text of buscar and would
// equal an empty name asked of tb_fija.
constexpr Tabla kTablaEmpleados = {"", 21, "ID_EMPLEADO", kEmpleados};
// CONSECUTIVO closes the key, so one employee may hold the same concept several times as long as
// that column differs.
constexpr Tabla kTablaNominas = {
    "", 21, "ID_EMPLEADO, ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, CONSECUTIVO",
    kNominas};
// The separator has no blank after the comma, so this statement reads "DEFAULT 0,RENGLON" where
// the other tables would have "DEFAULT 0, RENGLON". The server takes both alike.
constexpr Tabla kTablaReportes = {"", 13, "ID_GRUPO, RENGLON, COLUMNA",
                                  kReportes, ","};

// 01_21_captura_masiva and the two 01_36_usupervisor names have exactly 20 characters and fill
// their slots, so the next name follows them with no blank between. A longer name would push every
// later slot out of place and make buscar pick the wrong table.
constexpr Tabla kTablasGenerales[] = {
    {"01_11_id_empresa", 21, "ID_EMPRESA", kIdEmpresa},
    {"01_16_empleados_r2", 13, "ID_EMPLEADO", kEmpleadosR2},
    {"01_21_apl_dist_aus", 21,
     "ID_EMPLEADO, ID_TIPO_NOMINA, ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, "
     "CONSECUTIVO",
     kAplDistAus},
    {"01_21_captura_masiva", 17,
     "ID_SUPERVISOR, ID_CECO, ID_NOMINA, CONSECUTIVO", kCapturaMasiva},
    {"01_26_indice_nom", 21, "ID_TABLA_NOM", kIndiceNom},
    {"01_31_prestamos", 21,
     "ID_EMPLEADO, ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, CONSECUTIVO",
     kPrestamos},
    {"01_36_usuarios_r1", 21, "ID_TIPO, ID_USUARIO", kUsuariosR1},
    {"01_36_usuarios_r2", 13, "ID_TIPO, ID_USUARIO, ID_PROGRAMA", kUsuariosR2},
    {"01_36_usupervisor_r1", 21, "ID_SUPERVISOR", kUsupervisorR1},
    {"01_36_usupervisor_r2", 17, "ID_SUPERVISOR, ID_CECO", kUsupervisorR2},
    {"01_91_bitacora_mov", 13, "ID_USUARIO, FECHA_MOV, HORA_MOV", kBitacoraMov},
};

// The key of the second table begins with the key of the first, so one employee and period in the
// first can have several rows in the second, told apart by payroll type, payroll number and
// PERIODO_NOMINA_I.
constexpr Tabla kTablasVacaciones[] = {
    {"05_01_vacaciones_r1", 17, "ID_EMPLEADO, ID_PERIODO", kVacacionesR1},
    {"05_01_vacaciones_r2", 21,
     "ID_EMPLEADO, ID_PERIODO, ID_TIPO_NOMINA, NUM_NOMINA, PERIODO_NOMINA_I",
     kVacacionesR2},
};

constexpr Tabla kTablasComple[] = {
    {"99_01_codigos_postales", 17, "CONSECUTIVO", kCodigosPostales},
};

// A routine's name list: its tables in slot order, the slot width and the
// text it gives for a name that is not in the list.
struct Lista {
  // As in Tabla, the count comes from the array and only a pointer to it is kept.
  template <std::size_t N>
  constexpr Lista(const Tabla (&t)[N], int ancho, const char* e)
      : tablas(t), num_tablas(N), ancho_ranura(ancho), error(e) {}
  const Tabla* tablas;
  std::size_t num_tablas;
  // buscar uses it twice, to pad the names and to divide the position found, and the two must
  // agree. No name in the list may be longer, since padding never cuts a text.
  int ancho_ranura;
  // Returned by buscar in the place of a statement, so a caller has to look at the text itself to
  // tell the two apart.
  const char* error;
};

// The two texts differ only in the final period, and code that compares a result with one of them
// must know which it gets: a failed search in kListaConfig ends with the period, while the other
// lists and tb_fija give this one.
constexpr char kError[] = "Error: nombre de tabla no existe";
constexpr char kErrorConPunto[] = "Error: nombre de tabla no existe.";

constexpr Lista kListaConfig = {kTablasConfig, 20, kErrorConPunto};
constexpr Lista kListaGenerales = {kTablasGenerales, 20, kError};
constexpr Lista kListaVacaciones = {kTablasVacaciones, 20, kError};
// The slot is wider here because 99_01_codigos_postales has 22 characters and would not fit in 20.
constexpr Lista kListaComple = {kTablasComple, 25, kError};

// The text left-justified over blanks in `ancho` characters.
void anexar_justificado(std::string* salida, const char* texto, int ancho) {
  std::string t(texto);
  *salida += t;
  // A text as long as the field, or longer, stays whole and gets no blank. The test also keeps
  // ancho - t.size(), an unsigned subtraction, from wrapping to a huge count. "ID_TABLA" in a
  // field of 21 gets 13 blanks.
  if (static_cast<int>(t.size()) < ancho) salida->append(ancho - t.size(), ' ');
}

// Replaces the first "##" of the pattern with n in two digits: EJECUTA_C##_A with n = 3 gives
// EJECUTA_C03_A. A name without "##" comes back unchanged, so sentencia can pass every column
// through here. n must lie between 0 and 99; at 100 the first character would be '0' + 10, which
// is not a digit.
std::string numerado(const char* patron, int n) {
  std::string nombre(patron);
  std::size_t p = nombre.find("##");
  if (p != std::string::npos) {
    const char digitos[] = {static_cast<char>('0' + n / 10),
                            static_cast<char>('0' + n % 10)};
    // The array has no closing NUL, so its length is passed explicitly.
    nombre.replace(p, 2, digitos, 2);
  }
  return nombre;
}

// The CREATE TABLE statement of `t` under the names given.
std::string sentencia(const std::string& db, const std::string& nombre,
                      const Tabla& t) {
  std::string s = "create table " + db + "." + nombre + "( ";
  // Advances by whole blocks. In kConceptosNom, CONDICION_## is entry 20 counted from 0 and has
  // bloque 3, so the next one is 23, TITULO_COM_##. A step of 1 would write EJECUTA_C01_A and
  // EJECUTA_C01_B a second time.
  for (std::size_t i = 0; i < t.num_columnas; i += t.columnas[i].bloque) {
    const Columna& primera = t.columnas[i];
    // The number runs outside and the entry inside, so a block comes out as CONDICION_01,
    // EJECUTA_C01_A, EJECUTA_C01_B, CONDICION_02 and so on up to 08, 24 columns in all. Swapping
    // the loops would change the column order of the table, on which "select *" and inserts
    // without a column list depend.
    for (int n = 1; n <= primera.veces; ++n) {
      for (int j = 0; j < primera.bloque; ++j) {
        const Columna& c = t.columnas[i + j];
        // In kReportes, ID_GRUPO grows from 8 to 13 characters and decimal(1,0) from 12 to 16,
        // which gives "ID_GRUPO     decimal(1,0)    NOT NULL DEFAULT 0,".
        anexar_justificado(&s, numerado(c.nombre, n).c_str(), t.ancho_nombre);
        // The longest type in the arrays, decimal(14,5), has 13 characters, so at least 3 blanks
        // remain before NOT NULL. A type of 16 or more would run into it.
        anexar_justificado(&s, c.tipo, 16);
        s += "NOT NULL DEFAULT ";
        s += c.defecto;
        s += t.separador;
      }
    }
  }
  s += "primary key ( ";
  s += t.clave;
  // utf8_unicode_ci compares without regard to case, so two key texts that differ only in case
  // count as the same key and the second row is refused.
  s += " ) ) DEFAULT CHARACTER SET utf8 COLLATE utf8_unicode_ci";
  return s;
}

// The table whose slot holds the first occurrence of `tabla` in the list.
std::string buscar(const Lista& lista, const std::string& db,
                   const std::string& tabla) {
  // Joins the names so that entry i starts at 0-based offset i * ancho_ranura; this even spacing
  // is what lets a position be turned back into an index.
  std::string texto;
  for (std::size_t i = 0; i < lista.num_tablas; ++i) {
    anexar_justificado(&texto, lista.tablas[i].nombre, lista.ancho_ranura);
  }
  // The name is looked for anywhere in the text, so a part of it is enough: "tablas_r2" leads to
  // 01_05_tablas_r2. A part shared by several names gives the earliest one, so "01_05" leads to
  // 01_05_tablas_r1.
  int p = CL002_CADENAS::buscar_secuencia(tabla, texto, 1);
  // Must come before the division, since 0 / 20 is 0 and a name that was not found would pick the
  // first table.
  if (p <= 0) return lista.error;
  // (p div W) + 1 as a table number, so 0-based p / W: a match that starts
  // on the last character of a slot belongs to the next one.
  std::size_t indice = static_cast<std::size_t>(p / lista.ancho_ranura);
  // 01_05_tablas_r1 starts at position 41 counted from 1, and 41 / 20 = 2 is its index. The last
  // position of the six slots is 120, and 120 / 20 = 6 lies one past the last table, hence this
  // test.
  if (indice >= lista.num_tablas) return lista.error;
  const Tabla& t = lista.tablas[indice];
  // The statement takes the listed name and not `tabla`, which may be only a part of it.
  return sentencia(db, t.nombre, t);
}

}  // namespace

// Searches the six configuration tables only; the name of a table in another list gives the error
// text.
std::string CL005_TABLAS::tb_config(std::string db, std::string tabla) {
  return buscar(kListaConfig, db, tabla);
}

// There is no search and no error text: whatever name is given goes into the statement, so tables
// of different names can share the columns of kEmpleados.
std::string CL005_TABLAS::tb_empleados(std::string db, std::string tabla) {
  return sentencia(db, tabla, kTablaEmpleados);
}

// Takes the caller's name as tb_empleados does. The 18 entries of kNominas give 29 columns: 16
// single ones, VAR_01 to VAR_03 and COM_01 to COM_10.
std::string CL005_TABLAS::tb_nominas(std::string db, std::string tabla) {
  return sentencia(db, tabla, kTablaNominas);
}

// Also takes the name as given; the result has 15 columns, 12 single ones and TITULO_01 to
// TITULO_03.
std::string CL005_TABLAS::tb_reportes(std::string db, std::string tabla) {
  return sentencia(db, tabla, kTablaReportes);
}

// Works as tb_config does, over eleven tables, but its error text has no final period.
std::string CL005_TABLAS::tb_generales(std::string db, std::string tabla) {
  return buscar(kListaGenerales, db, tabla);
}

std::string CL005_TABLAS::tb_vacaciones(std::string db, std::string tabla) {
  return buscar(kListaVacaciones, db, tabla);
}

// With a single table in the list, a match at positions 1 to 24 gives index 0, as p / 25 is 0 for
// all of them.
std::string CL005_TABLAS::tb_comple(std::string db, std::string tabla) {
  return buscar(kListaComple, db, tabla);
}

namespace {
// This order is the order of the names in tablas_fijas and of the search in tb_fija. A new list
// has to be added here as well as given a method of its own, or those two would not see its
// tables.
constexpr const Lista* kListasFijas[] = {&kListaConfig, &kListaGenerales,
                                         &kListaVacaciones, &kListaComple};
}  // namespace

// Gives 6 + 11 + 2 + 1 = 20 names, list by list. The employee, payroll and report tables are
// absent, because their names belong to the caller. Every name returned is one that tb_fija
// accepts, so the two together can produce the statements of all the listed tables.
std::vector<std::string> CL005_TABLAS::tablas_fijas() {
  std::vector<std::string> nombres;
  for (const Lista* lista : kListasFijas)
    for (std::size_t i = 0; i < lista->num_tablas; ++i)
      nombres.emplace_back(lista->tablas[i].nombre);
  return nombres;
}

// Compares whole names, unlike the methods that go through buscar: "tablas_r2" finds nothing here,
// though tb_config accepts it. The names in the four lists are all different, so at most one table
// matches and the order of the search does not affect the result.
std::string CL005_TABLAS::tb_fija(std::string db, std::string tabla) {
  for (const Lista* lista : kListasFijas)
    for (std::size_t i = 0; i < lista->num_tablas; ++i)
      if (tabla == lista->tablas[i].nombre)
        return sentencia(db, tabla, lista->tablas[i]);
  // The text without the period is used whatever list the caller had in mind, even for a mistyped
  // configuration table.
  return kError;
}
