# Free loopback ports and random passwords for the test services, chosen once
# per build directory.
#
#   nomina_puertos_libres(<var> <count> <first> <last> <salt>)
# Sets <var> to the first of <count> consecutive ports of 127.0.0.1 that are
# free now, in [<first>, <last>), searching from a point that depends on the
# build directory and <salt>, so that two build directories configured at
# the same moment pick different ports. Fails the configuration when there
# are none.
#
#   nomina_clave_aleatoria(<var>)
# Sets <var> to 24 random letters and digits (no look-alikes).
function(nomina_puertos_libres var cuantos desde hasta sal)
  string(MD5 semilla "${CMAKE_BINARY_DIR}/${sal}")
  string(SUBSTRING "${semilla}" 0 4 semilla)
  math(EXPR pasos "(${hasta} - ${desde}) / ${cuantos}")
  math(EXPR inicio "${desde} + (0x${semilla} % ${pasos}) * ${cuantos}")
  execute_process(
    COMMAND python3 -c [=[
import socket, sys
desde, hasta, inicio, cuantos = map(int, sys.argv[1:5])
def libre(p):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p))
        return True
    except OSError:
        return False
    finally:
        s.close()
for base in list(range(inicio, hasta - cuantos + 1, cuantos)) + list(range(desde, inicio, cuantos)):
    if all(libre(base + k) for k in range(cuantos)):
        print(base)
        break
]=] ${desde} ${hasta} ${inicio} ${cuantos}
    OUTPUT_VARIABLE base OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR base STREQUAL "")
    message(FATAL_ERROR "No ${cuantos} free loopback ports in [${desde}, ${hasta})")
  endif()
  set(${var} ${base} PARENT_SCOPE)
endfunction()

function(nomina_clave_aleatoria var)
  string(RANDOM LENGTH 24 ALPHABET
         "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789" clave)
  set(${var} ${clave} PARENT_SCOPE)
endfunction()
