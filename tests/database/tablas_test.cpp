/*
 * Pins down the create table statements that CL005_TABLAS builds, first as text and then as tables
 * on a real server. The text tests compare clauses, name lookup and error texts without connecting
 * anywhere. The server tests walk kCatalogo: operacion turns the routine's name into a function,
 * the resulting statement is run, and information_schema is read back and compared with the parsed
 * column list. The fixture gives a test its own database and session, so the tables made by one
 * test do not meet those of another. A change to a column in CL005_TABLAS therefore needs the same
 * change in kCatalogo, and possibly in the text tests.
 */
#include "nomina/database/tablas.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <sstream>
#include <string>
#include <vector>

#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/text/cadenas.h"
#include "support/servidor_prueba.h"

namespace {

using Operacion = std::string (*)(std::string, std::string);

// Closing options expected on the statements. The charset is written utf8 here, though a server
// may report it back under another name, which comprobar allows for.
const char kCola[] = "DEFAULT CHARACTER SET utf8 COLLATE utf8_unicode_ci";
// Error text without a final period. tb_config adds a period of its own, so its callers compare
// with kError plus "."; the other lookups and tb_fija return it as it stands.
const char kError[] = "Error: nombre de tabla no existe";

// Resolves the routine name stored in a kCatalogo row. The last return serves "tb_comple" and also
// any name not listed above it, so a new routine needs its own line here or its rows would run
// against tb_comple.
Operacion operacion(const std::string& nombre) {
  if (nombre == "tb_config") return CL005_TABLAS::tb_config;
  if (nombre == "tb_empleados") return CL005_TABLAS::tb_empleados;
  if (nombre == "tb_nominas") return CL005_TABLAS::tb_nominas;
  if (nombre == "tb_reportes") return CL005_TABLAS::tb_reportes;
  if (nombre == "tb_generales") return CL005_TABLAS::tb_generales;
  if (nombre == "tb_vacaciones") return CL005_TABLAS::tb_vacaciones;
  return CL005_TABLAS::tb_comple;
}

// True when texto begins with prefijo. compare clamps the length to what texto has, so a texto
// shorter than prefijo gives false rather than an exception, and an empty prefijo matches
// anything.
bool empieza(const std::string& texto, const std::string& prefijo) {
  return texto.compare(0, prefijo.size(), prefijo) == 0;
}

// Compares the statements blank by blank, because the padding is part of the expected text. The
// name column is as wide as that table needs: 29 in 01_01_tipos_nom (14 characters of
// ID_TIPO_NOMINA plus 15 blanks), 21 in 01_03_conceptos_nom, 13 in the report table. The type
// column is 16 wide, as in "char(3)" plus 9 blanks or "date" plus 12.
TEST(Tablas, ClausulasExactas) {
  std::string tipos = CL005_TABLAS::tb_config("emp", "01_01_tipos_nom");
  EXPECT_TRUE(empieza(
      tipos, "create table emp.01_01_tipos_nom( ID_TIPO_NOMINA" +
                 std::string(15, ' ') + "char(3)" + std::string(9, ' ') +
                 "NOT NULL DEFAULT '', DESCRIPCION"))
      << tipos;
  // Joins the last column, the key and the closing options in one search string, so that nothing
  // can slip in between them.
  EXPECT_NE(tipos.find("VIGENCIA_FECHA_02" + std::string(12, ' ') + "date" +
                       std::string(12, ' ') +
                       "NOT NULL DEFAULT '1970-01-01', primary key ( "
                       "ID_TIPO_NOMINA ) ) " +
                       kCola),
            std::string::npos);
  // The search above would also succeed with text after the options; this one requires the
  // statement to end with them.
  EXPECT_EQ(tipos.substr(tipos.size() - std::string(kCola).size()), kCola);

  std::string conceptos = CL005_TABLAS::tb_config("emp", "01_03_conceptos_nom");
  EXPECT_TRUE(
      empieza(conceptos,
              "create table emp.01_03_conceptos_nom( ID_CONCEPTO_TIPO     "
              "char(1)         NOT NULL DEFAULT '', "));
  // The one decimal column of this table whose default is 2 and not 0.
  EXPECT_NE(conceptos.find(
                "TI_PRECISION         decimal(2,0)    NOT NULL DEFAULT 2, "),
            std::string::npos);
  EXPECT_NE(
      conceptos.find(
          "NOT NULL DEFAULT '1970-01-01', primary key ( ID_CONCEPTO_TIPO, "
          "ID_CONCEPTO_CODIGO ) ) DEFAULT"),
      std::string::npos);
  // The condition columns come in threes, in turn.
  std::size_t c01 = conceptos.find("CONDICION_01 "),
              a01 = conceptos.find("EJECUTA_C01_A "),
              b01 = conceptos.find("EJECUTA_C01_B "),
              c02 = conceptos.find("CONDICION_02 ");
  // find gives npos, the largest size_t, for a missing name, so the strict chain also fails when
  // CONDICION_01 or one of its two EJECUTA columns is absent.
  EXPECT_TRUE(c01 < a01 && a01 < b01 && b01 < c02) << conceptos;
  // One "NOT NULL DEFAULT" per column, so the count is the number of columns: 29 up to FORMULA, 8
  // groups of 3 condition columns, 10 titles and 5 more make 68. The closing "DEFAULT CHARACTER
  // SET" does not count, as it has no NOT NULL before it.
  EXPECT_EQ(
      CL002_CADENAS::buscar_secuencia("NOT NULL DEFAULT", conceptos, 9999), 68);

  // The report table's clauses end with a bare comma.
  std::string reportes = CL005_TABLAS::tb_reportes("emp", "01_41_reportes");
  // No blank between the comma and RENGLON, unlike the ", " of the other tables checked here.
  EXPECT_TRUE(
      empieza(reportes,
              "create table emp.01_41_reportes( ID_GRUPO     decimal(1,0)"
              "    NOT NULL DEFAULT 0,RENGLON      "));
  EXPECT_NE(
      reportes.find(
          "NOTA         varchar(150)    NOT NULL DEFAULT '',primary key ( "
          "ID_GRUPO, RENGLON, COLUMNA ) ) "),
      std::string::npos);
  // Again one match per column: the 15 columns that kCatalogo lists for tb_reportes.
  EXPECT_EQ(CL002_CADENAS::buscar_secuencia("NOT NULL DEFAULT", reportes, 9999),
            15);

  std::string empleados =
      CL005_TABLAS::tb_empleados("emp", "01_16_empleados_r1");
  EXPECT_TRUE(
      empieza(empleados, "create table emp.01_16_empleados_r1( ID_EMPLEADO" +
                             std::string(10, ' ') + "char(8)" +
                             std::string(9, ' ') + "NOT NULL DEFAULT '', "));
  EXPECT_NE(empleados.find("primary key ( ID_EMPLEADO ) ) "),
            std::string::npos);

  // The blank inside "char(6 )" belongs to the expected text. kCatalogo repeats it, and
  // sin_blancos drops it before the type is compared with the server's.
  EXPECT_NE(CL005_TABLAS::tb_generales("emp", "01_21_captura_masiva")
                .find("CONSECUTIVO      char(6 )        NOT NULL DEFAULT '', "),
            std::string::npos);
}

// Names enter the statement exactly as given: nothing checked or quoted.
TEST(Tablas, NombresTalCual) {
  // An empty database name still leaves the dot in front of the table name.
  EXPECT_TRUE(empieza(CL005_TABLAS::tb_config("", "01_05_tablas_r1"),
                      "create table .01_05_tablas_r1( ID_TABLA"));
  // tb_empleados and tb_nominas take the table name from the caller without looking it up, so even
  // an empty one produces a statement and not the error text.
  EXPECT_TRUE(empieza(CL005_TABLAS::tb_empleados("emp", ""),
                      "create table emp.( ID_EMPLEADO"));
  EXPECT_TRUE(empieza(CL005_TABLAS::tb_nominas("a b", "c`d"),
                      "create table a b.c`d( "));
}

// Covers lookup by fragment. The results agree with a search in one string of fixed-width names,
// where the one-based position of the match divided by the width gives the zero-based entry. With
// width 20, position 181 gives 9, the tenth name of tb_generales, and 201 gives 10, the eleventh.
// Case counts, an empty name is an error, and a fragment found in several names yields the first,
// as "01_07_catalogos" yields _r1.
TEST(Tablas, BusquedaEnLaLista) {
  struct Caso {
    Operacion op;
    const char* nombre;
    const char* tabla;  // nullptr: the error text
  } casos[] = {
      {CL005_TABLAS::tb_config, "catalogos_r2", "01_07_catalogos_r2"},
      {CL005_TABLAS::tb_config, "01_07_catalogos", "01_07_catalogos_r1"},
      {CL005_TABLAS::tb_config, "tipos_nom", "01_01_tipos_nom"},
      {CL005_TABLAS::tb_config, "01_01_TIPOS_NOM", nullptr},
      {CL005_TABLAS::tb_config, "", nullptr},
      {CL005_TABLAS::tb_config, "01_36_usuarios_r1", nullptr},
      {CL005_TABLAS::tb_generales, "01_36_usupervisor_r2",
       "01_36_usupervisor_r2"},  // at 181
      {CL005_TABLAS::tb_generales, "01_91_bitacora_mov",
       "01_91_bitacora_mov"},  // at 201
      {CL005_TABLAS::tb_generales, "a01_26",
       "01_26_indice_nom"},  // at 80, end of slot 4
      {CL005_TABLAS::tb_generales, "01_16_empleados_r1", nullptr},
      {CL005_TABLAS::tb_generales, "01_16_empleados_r2", "01_16_empleados_r2"},
      {CL005_TABLAS::tb_generales, "", nullptr},
      {CL005_TABLAS::tb_vacaciones, "05_01_vacaciones_r2",
       "05_01_vacaciones_r2"},
      {CL005_TABLAS::tb_vacaciones, "vacaciones", "05_01_vacaciones_r1"},
      {CL005_TABLAS::tb_vacaciones, " ", "05_01_vacaciones_r2"},  // blank at 20
      {CL005_TABLAS::tb_vacaciones, "05_01_vacaciones_r3", nullptr},
      {CL005_TABLAS::tb_comple, "99_01_codigos_postales",
       "99_01_codigos_postales"},
      {CL005_TABLAS::tb_comple, "postal", "99_01_codigos_postales"},
      {CL005_TABLAS::tb_comple, "codigos_postales   ",
       "99_01_codigos_postales"},
      {CL005_TABLAS::tb_comple, "codigos_postales    ", nullptr},
      {CL005_TABLAS::tb_comple, "01_01_tipos_nom", nullptr},
  };
  // The cases include matches that straddle two names. "01_21_captura_masiva" fills its 20
  // characters, so "a01_26" starts on its last letter at 80, and 80 / 20 = 4 selects the fifth
  // name. A lone blank in tb_vacaciones matches at 20, after the 19 characters of the first name,
  // and selects the second. In tb_comple the 22-character name is followed by three blanks, so a
  // fragment with three trailing blanks is found and one with four is not.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string s = c.op("emp", c.nombre);
    if (c.tabla == nullptr) {
      // Comparing the function pointer picks the error text, since only tb_config's ends in a
      // period.
      EXPECT_EQ(s, c.op == CL005_TABLAS::tb_config ? std::string(kError) + "."
                                                   : kError);
    } else {
      // The "( " after the name shows that the full name from the list was used and not the
      // fragment that was passed in.
      EXPECT_TRUE(empieza(s, std::string("create table emp.") + c.tabla + "( "))
          << s;
    }
  }
}

// The fixed tables are the four lists end to end; tb_fija takes whole names
// only and gives the statement of the routine that holds the name.
TEST(Tablas, TablasFijas) {
  // The order is tb_config's 6 names, tb_generales' 11, tb_vacaciones' 2 and tb_comple's 1, which
  // makes 20. Index 6 is thus the first name of tb_generales.
  const std::vector<std::string> nombres = CL005_TABLAS::tablas_fijas();
  // Must stop the test on a mismatch, because nombres[6], front and back below rely on the list
  // being long enough.
  ASSERT_EQ(nombres.size(), 20u);
  EXPECT_EQ(nombres.front(), "01_01_tipos_nom");
  EXPECT_EQ(nombres[6], "01_11_id_empresa");
  EXPECT_EQ(nombres.back(), "99_01_codigos_postales");
  for (const std::string& n : nombres) {
    SCOPED_TRACE(n);
    // Finds the expected statement by trying the routines in turn. Once a text starts with "create
    // " the loop leaves it alone, so an error text is replaced by the next routine's answer and a
    // statement is kept.
    std::string esperada = CL005_TABLAS::tb_config("emp", n);
    for (Operacion op : {CL005_TABLAS::tb_generales,
                         CL005_TABLAS::tb_vacaciones, CL005_TABLAS::tb_comple})
      if (!empieza(esperada, "create ")) esperada = op("emp", n);
    EXPECT_EQ(CL005_TABLAS::tb_fija("emp", n), esperada);
  }
  // "tipos_nom" is a fragment that tb_config would accept, and 01_16_empleados_r1 is a table whose
  // name the caller supplies to tb_empleados. Both are refused here, as is the empty name, with
  // the error text that has no period.
  for (const char* n : {"tipos_nom", "01_16_empleados_r1", ""})
    EXPECT_EQ(CL005_TABLAS::tb_fija("emp", n), kError) << n;
}

// Column name, type and default of every table, in order, and its key.
struct Esperada {
  // Resolved by operacion(), so it has to be spelled as one of the names compared there, or be
  // "tb_comple".
  const char* operacion;
  const char* tabla;  // empty: the caller names it
  // Key columns in key order, joined with ", ". comprobar builds the same text from the server's
  // rows and compares the two as strings, so spacing and order matter.
  const char* clave;
  const char* columnas;  // "NAME type default" per line
};

// Holds 23 rows: the 20 fixed tables and the three kinds whose name the caller gives. The lines
// follow the column order of the table, because comprobar pairs them with the server's rows by
// position. The first column must start right after R"( since a line break there would be read as
// an extra, empty column and upset the count.
const Esperada kCatalogo[] = {
    {"tb_config", "01_01_tipos_nom", "ID_TIPO_NOMINA",
     R"(ID_TIPO_NOMINA char(3) ''
DESCRIPCION varchar(80) ''
DIAS_HORAS decimal(5,2) 0
CLASIFICADORES varchar(64) ''
ABRIRNOM_TPOCAL decimal(1,0) 0
ABRIRNOM_TPOCAL_CAMB_NA decimal(1,0) 0
ABRIRNOM_TPOCAL_CAMB_NH decimal(1,0) 0
ABRIRNOM_GPOEMP decimal(1,0) 0
ABRIRNOM_GPOEMP_CAMB decimal(1,0) 0
CERRARNOM_CPTOS_ELIM decimal(1,0) 0
CERRARNOM_CPTOS_ELIM_CAMB decimal(1,0) 0
CPTOS_FIJOS_LISTA varchar(250) ''
CPTOS_FIJOS_GRABAR decimal(1,0) 0
CPTOS_FIJOS_LIGAS decimal(1,0) 0
VIGENCIA decimal(1,0) 0
VIGENCIA_FECHA_01 date '1970-01-01'
VIGENCIA_FECHA_02 date '1970-01-01')"},
    {"tb_config", "01_03_conceptos_nom", "ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO",
     R"(ID_CONCEPTO_TIPO char(1) ''
ID_CONCEPTO_CODIGO char(3) ''
DESCRIPCION varchar(80) ''
GRUPO char(3) ''
ORDEN_CALCULO char(3) ''
AFECTACION_ISR_GEL char(1) ''
AFECTACION_ISR_PCN char(1) ''
AFECTACION_ISR_IMP decimal(14,5) 0
FRECUENCIA char(1) ''
APLICACION char(1) ''
OPERACION char(1) ''
TI_PRECISION decimal(2,0) 2
MAXIMO decimal(14,5) 0
MINIMO decimal(14,5) 0
RELACIONAR_CPTO_01 varchar(4) ''
RELACIONAR_CPTO_02 varchar(4) ''
RELACIONAR_CPTO_03 varchar(4) ''
RELACIONAR_CPTO_04 varchar(4) ''
RELACIONAR_CPTO_05 varchar(4) ''
RELACIONAR_CPTO_06 varchar(4) ''
RELACIONAR_CPTO_07 varchar(4) ''
RELACIONAR_CPTO_08 varchar(4) ''
RELACIONAR_CPTO_09 varchar(4) ''
RELACIONAR_CPTO_10 varchar(4) ''
AJUSTAR decimal(1,0) 0
AJUSTAR_LN varchar(250) ''
CONVERTIR_CERO decimal(1,0) 0
CONVERTIR_CERO_LN varchar(250) ''
FORMULA varchar(250) ''
CONDICION_01 varchar(250) ''
EJECUTA_C01_A varchar(250) ''
EJECUTA_C01_B varchar(250) ''
CONDICION_02 varchar(250) ''
EJECUTA_C02_A varchar(250) ''
EJECUTA_C02_B varchar(250) ''
CONDICION_03 varchar(250) ''
EJECUTA_C03_A varchar(250) ''
EJECUTA_C03_B varchar(250) ''
CONDICION_04 varchar(250) ''
EJECUTA_C04_A varchar(250) ''
EJECUTA_C04_B varchar(250) ''
CONDICION_05 varchar(250) ''
EJECUTA_C05_A varchar(250) ''
EJECUTA_C05_B varchar(250) ''
CONDICION_06 varchar(250) ''
EJECUTA_C06_A varchar(250) ''
EJECUTA_C06_B varchar(250) ''
CONDICION_07 varchar(250) ''
EJECUTA_C07_A varchar(250) ''
EJECUTA_C07_B varchar(250) ''
CONDICION_08 varchar(250) ''
EJECUTA_C08_A varchar(250) ''
EJECUTA_C08_B varchar(250) ''
TITULO_COM_01 varchar(50) ''
TITULO_COM_02 varchar(50) ''
TITULO_COM_03 varchar(50) ''
TITULO_COM_04 varchar(50) ''
TITULO_COM_05 varchar(50) ''
TITULO_COM_06 varchar(50) ''
TITULO_COM_07 varchar(50) ''
TITULO_COM_08 varchar(50) ''
TITULO_COM_09 varchar(50) ''
TITULO_COM_10 varchar(50) ''
UNIDADES varchar(250) ''
SEGMENTO_CUENTA varchar(50) ''
VIGENCIA decimal(1,0) 0
VIGENCIA_FECHA_01 date '1970-01-01'
VIGENCIA_FECHA_02 date '1970-01-01')"},
    {"tb_config", "01_05_tablas_r1", "ID_TABLA",
     R"(ID_TABLA char(3) ''
DESCRIPCION varchar(80) ''
VIGENCIA decimal(1,0) 0
VIGENCIA_FECHA_01 date '1970-01-01'
VIGENCIA_FECHA_02 date '1970-01-01')"},
    {"tb_config", "01_05_tablas_r2", "ID_TABLA, CONSECUTIVO",
     R"(ID_TABLA char(3) ''
CONSECUTIVO char(4) ''
DESCRIPCION varchar(80) ''
INFERIOR decimal(14,5) 0
SUPERIOR decimal(14,5) 0
IMPORTE_01 decimal(14,5) 0
IMPORTE_02 decimal(8,5) 0
IMPORTE_03 decimal(14,5) 0
IMPORTE_04 decimal(8,5) 0)"},
    {"tb_config", "01_07_catalogos_r1", "ID_CATALOGO",
     R"(ID_CATALOGO char(8) ''
DESCRIPCION varchar(80) ''
REFERENCIA varchar(250) '')"},
    {"tb_config", "01_07_catalogos_r2", "ID_CATALOGO, ID_CODIGO",
     R"(ID_CATALOGO char(8) ''
ID_CODIGO char(8) ''
DESCRIPCION varchar(80) ''
DEP_CATALOGO char(8) ''
DEP_CODIGO char(8) ''
VAR_01 varchar(1) ''
VAR_02 varchar(80) ''
IMPORTE_01 decimal(1,0) 0
IMPORTE_02 decimal(14,5) 0
FECHA_01 date '1970-01-01'
FECHA_02 date '1970-01-01'
SEGMENTO_CUENTA varchar(50) ''
VIGENCIA decimal(1,0) 0
VIGENCIA_FECHA_01 date '1970-01-01'
VIGENCIA_FECHA_02 date '1970-01-01')"},
    {"tb_empleados", "", "ID_EMPLEADO",
     R"(ID_EMPLEADO char(8) ''
APELLIDO_PATERNO varchar(25) ''
APELLIDO_MATERNO varchar(25) ''
NOMBRE varchar(30) ''
SEXO char(1) 'M'
RFC varchar(15) ''
CURP varchar(20) ''
SEGURIDAD_SOCIAL varchar(15) ''
FECHA_IR date '1970-01-01'
BAJA char(1) 'N'
FECHA_BAJA date '1970-01-01'
CAUSA_BAJA varchar(89) ''
TIPO_CONTRATO varchar(89) ''
VEN_CONTRATO date '1970-01-01'
AREA varchar(89) ''
DEPTO varchar(89) ''
SUBDEPTO varchar(89) ''
PUESTO varchar(89) ''
PLAZA varchar(80) ''
CLASIFICADOR char(1) '1'
DHQ_TRABAJA decimal(5,2) 0
TURNO varchar(89) ''
SUELDO_ACTUAL decimal(14,5) 0
SUELDO_ACTUAL_FMOD date '1970-01-01'
SUELDO_ANTERIOR decimal(14,5) 0
SCOMPLE_01 decimal(14,5) 0
SCOMPLE_01_FMOD date '1970-01-01'
SCOMPLE_01_ANTERIOR decimal(14,5) 0
SCOMPLE_02 decimal(14,5) 0
SCOMPLE_02_FMOD date '1970-01-01'
SCOMPLE_02_ANTERIOR decimal(14,5) 0
SCOMPLE_03 decimal(14,5) 0
SCOMPLE_03_FMOD date '1970-01-01'
SCOMPLE_03_ANTERIOR decimal(14,5) 0
SCOMPLE_04 decimal(14,5) 0
SCOMPLE_04_FMOD date '1970-01-01'
SCOMPLE_04_ANTERIOR decimal(14,5) 0
SCOMPLE_05 decimal(14,5) 0
SCOMPLE_05_FMOD date '1970-01-01'
SCOMPLE_05_ANTERIOR decimal(14,5) 0
FORMA_PAGO varchar(89) ''
ID_BANCO varchar(89) ''
CUENTA_BANCO varchar(25) ''
ZONA_ECONOMICA varchar(89) ''
CUENTA_POLIZA varchar(80) ''
SINDICATO char(1) 'N'
DIRECCION varchar(70) ''
COLONIA varchar(40) ''
MUNICIPIO varchar(35) ''
CIUDAD varchar(25) ''
ESTADO varchar(25) ''
CPOSTAL varchar(5) ''
TELEFONOS varchar(80) ''
CORREOS varchar(150) ''
KIOSCO_USUARIO varchar(50) ''
KIOSCO_PASSWORD varchar(16) ''
KIOSCO_BANDERAS varchar(80) ''
KIOSCO_PARAMETROS varchar(150) ''
OPA_TIPO varchar(20) ''
OPA_FECHA date '1970-01-01'
OPA_HORA varchar(8) '')"},
    {"tb_nominas", "",
     "ID_EMPLEADO, ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, CONSECUTIVO",
     R"(ID_EMPLEADO char(8) ''
ID_CONCEPTO_TIPO char(1) ''
ID_CONCEPTO_CODIGO char(3) ''
CONSECUTIVO char(3) ''
ORDEN_CALCULO char(3) ''
DESCRIPCION varchar(80) ''
FRECUENCIA char(1) ''
APLICACION char(1) ''
OPERACION char(1) ''
IMPORTE decimal(14,5) 0
VAR_01 decimal(14,5) 0
VAR_02 decimal(14,5) 0
VAR_03 decimal(14,5) 0
COM_01 decimal(14,5) 0
COM_02 decimal(14,5) 0
COM_03 decimal(14,5) 0
COM_04 decimal(14,5) 0
COM_05 decimal(14,5) 0
COM_06 decimal(14,5) 0
COM_07 decimal(14,5) 0
COM_08 decimal(14,5) 0
COM_09 decimal(14,5) 0
COM_10 decimal(14,5) 0
FECHA_01 date '1970-01-01'
FECHA_02 date '1970-01-01'
CUENTA varchar(80) ''
REFERENCIA varchar(80) ''
NUMCAL decimal(3,0) 0
BLOQUEADO decimal(1,0) 0)"},
    {"tb_reportes", "", "ID_GRUPO, RENGLON, COLUMNA",
     R"(ID_GRUPO decimal(1,0) 0
RENGLON decimal(3,0) 0
COLUMNA decimal(3,0) 0
FORMULA varchar(250) ''
CONDICION varchar(250) ''
EJECUTAR varchar(250) ''
TIPO char(1) ''
MASCARA varchar(25) ''
LONGITUD decimal(3,0) 0
LETRA varchar(50) ''
TITULO_01 varchar(16) ''
TITULO_02 varchar(16) ''
TITULO_03 varchar(16) ''
TOTALIZAR decimal(1,0) 0
NOTA varchar(150) '')"},
    {"tb_generales", "01_11_id_empresa", "ID_EMPRESA",
     R"(ID_EMPRESA decimal(3,0) 0
RAZON_SOCIAL varchar(250) ''
RFC varchar(15) ''
SEGURIDAD_SOCIAL varchar(15) ''
DIRECCION varchar(70) ''
COLONIA varchar(40) ''
MUNICIPIO varchar(35) ''
CIUDAD varchar(25) ''
CPOSTAL varchar(5) ''
TELEFONOS varchar(80) ''
PAGINA_WEB varchar(80) ''
CORREO varchar(80) ''
BANCO_01_ID char(8) ''
BANCO_01_CTA varchar(25) ''
BANCO_02_ID char(8) ''
BANCO_02_CTA varchar(25) ''
BANCO_03_ID char(8) ''
BANCO_03_CTA varchar(25) ''
BANCO_04_ID char(8) ''
BANCO_04_CTA varchar(25) ''
BANCO_05_ID char(8) ''
BANCO_05_CTA varchar(25) ''
DOCUMENTOS_DIR varchar(250) ''
DOCUMENTOS_URL varchar(250) ''
TEMPORALES_DIR varchar(250) ''
TEMPORALES_URL varchar(250) ''
CFDI_CERTIFICADO varchar(250) ''
CFDI_LLAVE varchar(250) ''
CFDI_PASSWORD varchar(50) ''
CFDI_COMPLEMENTO_01 varchar(250) ''
CFDI_COMPLEMENTO_02 varchar(250) ''
CFDI_DIR varchar(250) ''
CFDI_URL varchar(250) ''
CORREO_AGENTE varchar(250) ''
CORREO_SERVIDOR varchar(80) ''
CORREO_PUERTO varchar(5) ''
CORREO_USUARIO varchar(50) ''
CORREO_PASSWORD varchar(50) ''
CORREO_REMITENTE varchar(50) ''
KIOSCO_SERVIDOR varchar(50) ''
KIOSCO_PUERTO varchar(5) ''
KIOSCO_USUARIO varchar(50) ''
KIOSCO_PASSWORD varchar(50) ''
ADICIONAL_01 varchar(80) ''
ADICIONAL_02 varchar(80) ''
ADICIONAL_03 varchar(80) ''
ADICIONAL_04 varchar(80) ''
ADICIONAL_05 varchar(80) '')"},
    {"tb_generales", "01_16_empleados_r2", "ID_EMPLEADO",
     R"(ID_EMPLEADO char(8) ''
DCA_01 varchar(80) ''
DCA_02 varchar(80) ''
DCA_03 varchar(80) ''
DCA_04 varchar(80) ''
DCA_05 varchar(80) ''
DCA_06 varchar(80) ''
DCA_07 varchar(80) ''
DCA_08 varchar(80) ''
DCA_09 varchar(80) ''
DCA_10 varchar(80) ''
DCA_11 varchar(80) ''
DCA_12 varchar(80) ''
DCA_13 varchar(80) ''
DCA_14 varchar(80) ''
DCA_15 varchar(80) ''
DCA_16 varchar(80) ''
DCA_17 varchar(80) ''
DCA_18 varchar(80) ''
DCA_19 varchar(80) ''
DCA_20 varchar(80) ''
DCA_21 varchar(80) ''
DCA_22 varchar(80) ''
DCA_23 varchar(80) ''
DCA_24 varchar(80) ''
DCA_25 varchar(80) ''
DCA_26 varchar(80) ''
DCA_27 varchar(80) ''
DCA_28 varchar(80) ''
DCA_29 varchar(80) ''
DCA_30 varchar(80) ''
DCN_01 decimal(14,5) 0
DCN_02 decimal(14,5) 0
DCN_03 decimal(14,5) 0
DCN_04 decimal(14,5) 0
DCN_05 decimal(14,5) 0
DCN_06 decimal(14,5) 0
DCN_07 decimal(14,5) 0
DCN_08 decimal(14,5) 0
DCN_09 decimal(14,5) 0
DCN_10 decimal(14,5) 0
DCN_11 decimal(14,5) 0
DCN_12 decimal(14,5) 0
DCN_13 decimal(14,5) 0
DCN_14 decimal(14,5) 0
DCN_15 decimal(14,5) 0
DCN_16 decimal(14,5) 0
DCN_17 decimal(14,5) 0
DCN_18 decimal(14,5) 0
DCN_19 decimal(14,5) 0
DCN_20 decimal(14,5) 0
DCF_01 date '1970-01-01'
DCF_02 date '1970-01-01'
DCF_03 date '1970-01-01'
DCF_04 date '1970-01-01'
DCF_05 date '1970-01-01'
DCF_06 date '1970-01-01'
DCF_07 date '1970-01-01'
DCF_08 date '1970-01-01'
DCF_09 date '1970-01-01'
DCF_10 date '1970-01-01'
TMB_01 varchar(50) ''
TMB_02 varchar(50) ''
TMB_03 varchar(50) ''
TMB_04 varchar(50) ''
TMB_05 varchar(50) ''
TMB_06 varchar(50) ''
TMB_07 varchar(50) ''
TMB_08 varchar(50) ''
TMB_09 varchar(50) ''
TMB_10 varchar(50) '')"},
    {"tb_generales", "01_21_apl_dist_aus",
     "ID_EMPLEADO, ID_TIPO_NOMINA, ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, "
     "CONSECUTIVO",
     R"(ID_EMPLEADO char(8) ''
ID_TIPO_NOMINA char(3) ''
ID_CONCEPTO_TIPO char(1) ''
ID_CONCEPTO_CODIGO char(3) ''
CONSECUTIVO char(3) ''
TIPO_AUSENTISMO char(1) ''
FOLIO varchar(50) ''
FECHA_INICIO date '1970-01-01'
FECHA_FIN date '1970-01-01'
FECHA_APLICACION date '1970-01-01'
DIAS_PERIODO decimal(5,2) 0
DIAS_APLICADOS decimal(5,2) 0
ACTIVADO decimal(1,0) 0)"},
    {"tb_generales", "01_21_captura_masiva",
     "ID_SUPERVISOR, ID_CECO, ID_NOMINA, CONSECUTIVO",
     R"(ID_SUPERVISOR varchar(20) ''
ID_CECO varchar(24) ''
ID_NOMINA varchar(11) ''
CONSECUTIVO char(6 ) ''
ID_EMPLEADO char(8) ''
CONCEPTO char(4) ''
IMPORTE decimal(14,5) 0
FECHA_01 date '1970-01-01'
FECHA_02 date '1970-01-01'
REFERENCIA varchar(50) ''
COM_01 decimal(14,5) 0
COM_02 decimal(14,5) 0
COM_03 decimal(14,5) 0
COM_04 decimal(14,5) 0
COM_05 decimal(14,5) 0
COM_06 decimal(14,5) 0
COM_07 decimal(14,5) 0
COM_08 decimal(14,5) 0
COM_09 decimal(14,5) 0
COM_10 decimal(14,5) 0)"},
    {"tb_generales", "01_26_indice_nom", "ID_TABLA_NOM",
     R"(ID_TABLA_NOM char(11) ''
ID_TABLA_EST char(11) ''
ID_TIPO_NOMINA char(3) ''
ANIO varchar(4) ''
MES varchar(2) ''
NUMERO varchar(3) ''
DESCRIPCION varchar(80) ''
FECHA_INICIO date '1970-01-01'
FECHA_FIN date '1970-01-01'
ACUMULAR decimal(1,0) 0
ESTADO char(1) ''
A_NE decimal(6,0) 0
A_PGRAVADAS decimal(16,5) 0
A_PEXENTAS decimal(16,5) 0
A_PLIBRES decimal(16,5) 0
A_TOTPER decimal(16,5) 0
A_TOTDED decimal(16,5) 0
A_NETO decimal(16,5) 0
B_NE decimal(6,0) 0
B_PGRAVADAS decimal(16,5) 0
B_PEXENTAS decimal(16,5) 0
B_PLIBRES decimal(16,5) 0
B_TOTPER decimal(16,5) 0
B_TOTDED decimal(16,5) 0
B_NETO decimal(16,5) 0)"},
    {"tb_generales", "01_31_prestamos",
     "ID_EMPLEADO, ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, CONSECUTIVO",
     R"(ID_EMPLEADO char(8) ''
ID_CONCEPTO_TIPO char(1) ''
ID_CONCEPTO_CODIGO char(3) ''
CONSECUTIVO char(3) ''
MONTO decimal(14,5) 0
DESCONTAR decimal(14,5) 0
ACTUAL decimal(14,5) 0
ACUMULADO decimal(14,5) 0
SALDO decimal(14,5) 0
VAR_01 decimal(14,5) 0
VAR_02 decimal(14,5) 0
VAR_03 decimal(14,5) 0
FECHA_INICIO date '1970-01-01'
FECHA_TERMINACION date '1970-01-01'
ACTIVADO decimal(1,0) 0)"},
    {"tb_generales", "01_36_usuarios_r1", "ID_TIPO, ID_USUARIO",
     R"(ID_TIPO char(1) ''
ID_USUARIO varchar(50) ''
PASSWORD varchar(16) ''
NOMBRE varchar(70) ''
SESION decimal(1,0) 0
VIGENCIA decimal(1,0) 0
VIGENCIA_FECHA_01 date '1970-01-01'
VIGENCIA_FECHA_02 date '1970-01-01')"},
    {"tb_generales", "01_36_usuarios_r2", "ID_TIPO, ID_USUARIO, ID_PROGRAMA",
     R"(ID_TIPO char(1) ''
ID_USUARIO varchar(50) ''
ID_PROGRAMA varchar(25) ''
INSERTAR decimal(1,0) 0
ACTUALIZAR decimal(1,0) 0
BORRAR decimal(1,0) 0
TIPOSNOM varchar(250) ''
AREAS varchar(250) ''
CAMPOS varchar(250) ''
PROCESOS varchar(250) '')"},
    {"tb_generales", "01_36_usupervisor_r1", "ID_SUPERVISOR",
     R"(ID_SUPERVISOR varchar(20) ''
NUMERO varchar(8) ''
VIGENCIA decimal(1,0) 0
VIGENCIA_FECHA_01 date '1970-01-01'
VIGENCIA_FECHA_02 date '1970-01-01')"},
    {"tb_generales", "01_36_usupervisor_r2", "ID_SUPERVISOR, ID_CECO",
     R"(ID_SUPERVISOR varchar(20) ''
ID_CECO varchar(24) ''
ID_NOMINA varchar(11) ''
CONCEPTOS varchar(250) ''
VIGENCIA_F date '1970-01-01'
VIGENCIA_H char(8) ''
CIERRE_F date '1970-01-01'
CIERRE_H char(8) ''
ESTADO decimal(1,0) 1)"},
    {"tb_generales", "01_91_bitacora_mov", "ID_USUARIO, FECHA_MOV, HORA_MOV",
     R"(ID_USUARIO varchar(50) ''
FECHA_MOV date '1970-01-01'
HORA_MOV char(8) ''
IP_CLIENTE varchar(40) ''
ID_PROGRAMA varchar(25) ''
MOVIMIENTO varchar(80) ''
DESCRIPCION varchar(264) '')"},
    {"tb_vacaciones", "05_01_vacaciones_r1", "ID_EMPLEADO, ID_PERIODO",
     R"(ID_EMPLEADO char(8) ''
ID_PERIODO char(4) ''
ID_TABLA char(3) ''
INICIO_PERIODO date '1970-01-01'
FIN_PERIODO date '1970-01-01'
DIAS_TABLA decimal(4,0) 0
DIAS_TOMADOS decimal(4,0) 0
DIAS_SALDO decimal(4,0) 0)"},
    {"tb_vacaciones", "05_01_vacaciones_r2",
     "ID_EMPLEADO, ID_PERIODO, ID_TIPO_NOMINA, NUM_NOMINA, PERIODO_NOMINA_I",
     R"(ID_EMPLEADO char(8) ''
ID_PERIODO char(4) ''
ID_TIPO_NOMINA char(3) ''
NUM_NOMINA char(3) ''
PERIODO_NOMINA_I date '1970-01-01'
PERIODO_NOMINA_F date '1970-01-01'
ID_CONCEPTO_TIPO char(1) ''
ID_CONCEPTO_CODIGO char(3) ''
DIAS decimal(3,0) 0
AUTORIZACION varchar(50) ''
APLICADOS decimal(1,0) 0)"},
    {"tb_comple", "99_01_codigos_postales", "CONSECUTIVO",
     R"(CONSECUTIVO char(8) ''
CODIGO_POSTAL char(5) ''
COLONIA varchar(50) ''
MUNICIPIO varchar(50) ''
CIUDAD varchar(50) ''
ESTADO varchar(50) '')"},
};

// One parsed line of Esperada::columnas. defecto keeps its quotes, as in '' or 'M'; they come off
// only at the comparison.
struct Columna {
  std::string nombre, tipo, defecto;
};

// Splits a line at its first and last blank, so the type may contain blanks but the name and the
// default may not. In "CONSECUTIVO char(6 ) ''" the blanks are at 11 and 20, which leaves the 8
// characters "char(6 )" as the type.
std::vector<Columna> columnas(const char* texto) {
  std::vector<Columna> lista;
  std::istringstream entrada(texto);
  std::string linea;
  while (std::getline(entrada, linea)) {
    std::size_t a = linea.find(' '), b = linea.rfind(' ');
    lista.push_back({linea.substr(0, a), linea.substr(a + 1, b - a - 1),
                     linea.substr(b + 1)});
  }
  return lista;
}

// Brings a type as written in the statement to the form the server reports: "char(6 )" becomes
// "char(6)".
std::string sin_blancos(std::string t) {
  std::string r;
  for (char c : t) {
    if (c != ' ') r += c;
  }
  return r;
}

// Defaults as the server reports them: some quote texts and dates, some do
// not, and decimals come with their scale ("0.00").
std::string sin_comillas(const std::string& t) {
  // The size test keeps a lone quote from counting as both the opening and the closing one. The
  // two characters '' become an empty text, and '1970-01-01' loses only its outer quotes.
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'')
    return t.substr(1, t.size() - 2);
  return t;
}

// Gives a test a fresh database and a connected session. GoogleTest builds a new fixture object
// for every test, so a session setting changed in one test is gone in the next.
class CatalogoEnServidor : public ::testing::Test {
 protected:
  // One database per test, so that tests may run side by side.
  void SetUp() override {
    // The database takes the test's name, so renaming a test renames its database. MySQL allows 64
    // characters for an identifier and the prefix uses 16, which leaves 48 for the test name; the
    // longest one here has 34.
    db = std::string("prueba_catalogo_") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Dropping first clears what an interrupted run may have left behind; without it the create
    // would fail. An empty string from ejecutar_admin is the success value expected here.
    ASSERT_EQ(ejecutar_admin("drop database if exists " + db +
                             "; create database " + db),
              "");
    ASSERT_TRUE(conectar_prueba(&bd));
  }
  // GoogleTest runs this even when an assertion in SetUp or in the test body failed, so it may be
  // reached without an open connection. The result of the drop is not checked.
  void TearDown() override {
    bd.desconectar_sgbd();
    ejecutar_admin("drop database if exists " + db);
  }

  // Creates the table and compares information_schema with `e`.
  void comprobar(const Esperada& e, const std::string& tabla) {
    // The ASSERT macros below return from comprobar only. A table that fails is reported with its
    // name from this trace, and the caller's loop goes on with the next one.
    SCOPED_TRACE(tabla);
    // Here the two names go into the statement unquoted, while the condition built below needs
    // them as text values and so passes them through bd.literal.
    std::string sentencia = operacion(e.operacion)(db, tabla);
    ASSERT_EQ(bd.ejecutar_isql(3, sentencia), 1) << bd.mensaje;
    std::string donde = " where TABLE_SCHEMA = " + bd.literal(db) +
                        " and TABLE_NAME = " + bd.literal(tabla);
    // The order by is what makes row i the i-th column of the definition; without it SQL promises
    // no order of rows.
    ASSERT_EQ(
        bd.ejecutar_isql(
            1,
            "select COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, IS_NULLABLE "
            "from information_schema.columns" +
                donde + " order by ORDINAL_POSITION"),
        1)
        << bd.mensaje;
    std::vector<Columna> esperadas = columnas(e.columnas);
    // Has to be an ASSERT: the loop runs over the server's rows and indexes esperadas, so extra
    // rows would read past its end.
    ASSERT_EQ(bd.num_registros, static_cast<int>(esperadas.size()));
    // The vector counts from 0 and valor_campo's rows from 1, hence the i + 1 throughout the loop.
    for (int i = 0; i < bd.num_registros; ++i) {
      const Columna& c = esperadas[i];
      SCOPED_TRACE(c.nombre);
      EXPECT_EQ(bd.valor_campo("COLUMN_NAME", i + 1), c.nombre);
      EXPECT_EQ(bd.valor_campo("COLUMN_TYPE", i + 1), sin_blancos(c.tipo));
      // Every column is expected to be NOT NULL, so this is a constant and has no place in
      // kCatalogo.
      EXPECT_EQ(bd.valor_campo("IS_NULLABLE", i + 1), "NO");
      std::string defecto =
          sin_comillas(bd.valor_campo("COLUMN_DEFAULT", i + 1));
      // Decimals are compared as numbers, since the server adds the scale: a default written 0 for
      // decimal(14,5) can come back as 0.00000, which differs as text.
      if (empieza(c.tipo, "decimal")) {
        EXPECT_EQ(CL002_CADENAS::conver_num(defecto),
                  CL002_CADENAS::conver_num(c.defecto))
            << defecto;
      } else {
        // Both sides lose their quotes, so '' in kCatalogo matches an empty text whether or not
        // the server quotes its defaults.
        EXPECT_EQ(defecto, sin_comillas(c.defecto));
      }
    }
    // MySQL names the constraint of a primary key PRIMARY. ORDINAL_POSITION is in this view the
    // column's place within the key, not within the table, so the order of the key is verified
    // too. The query replaces the result held by bd, which is why the column rows are fully
    // compared before it.
    ASSERT_EQ(
        bd.ejecutar_isql(
            1,
            "select COLUMN_NAME from information_schema.key_column_usage" +
                donde +
                " and CONSTRAINT_NAME = 'PRIMARY' order by ORDINAL_POSITION"),
        1);
    std::string clave;
    for (int i = 1; i <= bd.num_registros; ++i) {
      clave += (i > 1 ? ", " : "") + bd.valor_campo("COLUMN_NAME", i);
    }
    EXPECT_EQ(clave, e.clave);
    ASSERT_EQ(
        bd.ejecutar_isql(
            1, "select TABLE_COLLATION from information_schema.tables" + donde),
        1);
    // kCola asks for utf8_unicode_ci; depending on the server the same collation is reported with
    // the utf8 or the utf8mb3 prefix, and both are accepted.
    std::string orden = bd.valor_campo("TABLE_COLLATION", 1);
    EXPECT_TRUE(orden == "utf8_unicode_ci" || orden == "utf8mb3_unicode_ci")
        << orden;
  }

  // Set in SetUp and put unquoted into statements, which works because a test name holds only
  // characters that are valid in a plain MySQL identifier.
  std::string db;
  CL005_BD_MYSQL bd;
};

// Every statement of the catalogue runs on the server and makes exactly the
// columns, types, defaults and key listed above.
TEST_F(CatalogoEnServidor, CadaTablaComoSeDefine) {
  // Amounts to 26 tables: the 20 fixed ones once, and the three caller-named kinds twice.
  for (const Esperada& e : kCatalogo) {
    if (e.tabla[0] != '\0') {
      comprobar(e, e.tabla);
    } else {
      // Two unlike names for the same routine show that the columns do not depend on the name
      // given.
      for (const char* nombre : {"01_16_empleados_r1", "nom_2024_01"}) {
        // The routine's name goes in front because the tables share one database: tb_empleados,
        // tb_nominas and tb_reportes would otherwise create the same table name. The result is,
        // for example, tb_nominas_nom_2024_01.
        comprobar(e, std::string(e.operacion) + "_" + nombre);
      }
    }
  }
}

// 01_16_empleados_r2 exceeds InnoDB's strict row-size check: it is created
// only with innodb_strict_mode off, as on the suite's servers.
TEST_F(CatalogoEnServidor, FilaDemasiadoGrandeConModoEstricto) {
  // Set for this session only, so tests running beside this one keep their own mode. The table's
  // text columns alone can reach 30 x 80 x 3 + 10 x 50 x 3 = 8700 bytes at three bytes a
  // character, above the roughly 8000 that InnoDB allows in a row with its default page size.
  ASSERT_EQ(bd.ejecutar_isql(3, "set session innodb_strict_mode = ON"), 1)
      << bd.mensaje;
  std::string sentencia = CL005_TABLAS::tb_generales(db, "01_16_empleados_r2");
  EXPECT_EQ(bd.ejecutar_isql(3, sentencia), 0);
  // mysql_errno tells of the latest call on the connection, so it has to be read before another
  // statement is run. 1118 is MySQL's code for a row size that is too large.
  EXPECT_EQ(mysql_errno(bd.conexion), 1118u);
  EXPECT_NE(bd.mensaje.find("Row size too large"), std::string::npos)
      << bd.mensaje;
  ASSERT_EQ(bd.ejecutar_isql(3, "set session innodb_strict_mode = OFF"), 1);
  // The same text now succeeds, which shows that the mode alone made the difference. It also shows
  // that the refused attempt left no table behind, as a second create of an existing table would
  // fail.
  EXPECT_EQ(bd.ejecutar_isql(3, sentencia), 1) << bd.mensaje;
}

// The key is user, date and time, with the time held to the second in a char(8). Two movements of
// one user within the same second therefore collide, and code that writes to this table has to
// expect the refusal.
TEST_F(CatalogoEnServidor, BitacoraRechazaLaMismaClave) {
  ASSERT_EQ(
      bd.ejecutar_isql(3, CL005_TABLAS::tb_generales(db, "01_91_bitacora_mov")),
      1)
      << bd.mensaje;
  // Names only the key columns; the remaining ones take their empty defaults, which NOT NULL
  // permits.
  std::string insertar =
      "insert into " + db +
      ".01_91_bitacora_mov (ID_USUARIO, "
      "FECHA_MOV, HORA_MOV) values ('ana', '2024-05-01', '10:00:00')";
  EXPECT_EQ(bd.ejecutar_isql(2, insertar), 1) << bd.mensaje;
  // The identical insert gives 0 and leaves the server's message in bd.mensaje, which is read
  // before any other statement is run.
  EXPECT_EQ(bd.ejecutar_isql(2, insertar), 0);
  EXPECT_NE(bd.mensaje.find("Duplicate entry"), std::string::npos)
      << bd.mensaje;
}

}  // namespace
