# Free loopback ports and random passwords for the test services, chosen once
# per build directory.
#
#   nomina_puertos_libres(<var> <count> <first> <last> <salt>)
# Sets <var> to the first of <count> consecutive ports of 127.0.0.1 that are
# free now, in [<first>, <last>) and outside the kernel's ephemeral range
# (read from /proc/sys/net/ipv4/ip_local_port_range, where any outgoing
# connection may take a port at any moment), searching from a point that
# depends on the build directory and <salt>, so that two build directories
# configured at the same moment pick different ports. The search is
# scripts/puertos_libres.py's. Fails the configuration when there are none.
#
#   nomina_puertos_efimeros(<var> <port> <count>)
# Sets <var> to TRUE when one of <count> ports from <port> lies in the
# kernel's ephemeral range, FALSE otherwise.
#
#   nomina_clave_aleatoria(<var>)
# Sets <var> to 24 random letters and digits (no look-alikes).
function(nomina_puertos_libres var cuantos desde hasta sal)
  string(MD5 semilla "${CMAKE_BINARY_DIR}/${sal}")
  string(SUBSTRING "${semilla}" 0 4 semilla)
  math(EXPR pasos "(${hasta} - ${desde}) / ${cuantos}")
  math(EXPR inicio "${desde} + (0x${semilla} % ${pasos}) * ${cuantos}")
  execute_process(
    COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/puertos_libres.py
            ${cuantos} ${desde} ${hasta} ${inicio}
    OUTPUT_VARIABLE base OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR base STREQUAL "")
    message(FATAL_ERROR "No ${cuantos} free loopback ports in [${desde}, ${hasta}) "
            "outside the ephemeral range (/proc/sys/net/ipv4/ip_local_port_range)")
  endif()
  set(${var} ${base} PARENT_SCOPE)
endfunction()

function(nomina_clave_aleatoria var)
  string(RANDOM LENGTH 24 ALPHABET
         "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789" clave)
  set(${var} ${clave} PARENT_SCOPE)
endfunction()

function(nomina_puertos_efimeros var puerto cuantos)
  set(${var} FALSE PARENT_SCOPE)
  if(EXISTS /proc/sys/net/ipv4/ip_local_port_range)
    file(READ /proc/sys/net/ipv4/ip_local_port_range rango)
    string(REGEX MATCHALL "[0-9]+" rango "${rango}")
    list(GET rango 0 efimero_desde)
    list(GET rango 1 efimero_hasta)
    math(EXPR ultimo "${puerto} + ${cuantos} - 1")
    if(NOT puerto GREATER efimero_hasta AND NOT ultimo LESS efimero_desde)
      set(${var} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()
