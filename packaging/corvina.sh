#!/bin/sh
# Starts the installed Corvina from its application folder (lib/corvina
# beside this bin folder, wherever the tree was installed).
#
# At the first start the plug-in Brannock is registered for the user in the
# class registry, through regsvr as in the build, when the registry names no
# library for it that still exists.
#
# The program writes into its application folder (Files, temp). When the
# installed folder is not writable (a system-wide installation), the user
# gets a folder of their own, CORVINA_APP_FOLDER, with writable Files and
# temp and links to everything else; the installed loader images and tools
# are linked into its Files and temp.
set -eu

here=$(dirname "$(readlink -f "$0")")
app=$(readlink -f "$here/../lib/corvina")

registry=${CORVINA_CLASS_REGISTRY:-}
if [ -z "$registry" ]; then
  case "${XDG_CONFIG_HOME:-}" in
    /*) registry="$XDG_CONFIG_HOME/corvina/classes" ;;
    *) registry="${HOME:-/tmp}/.config/corvina/classes" ;;
  esac
fi

registered_library() {
  [ -f "$registry" ] || return 0
  awk -F '\t' 'tolower($1) == "brannock.plugin" { print $2; exit }' "$registry"
}

plugin="$app/plugins/Brannock.dll"
if [ -f "$plugin" ]; then
  library=$(registered_library)
  if [ -z "$library" ] || [ ! -f "$library" ]; then
    "$app/tools/regsvr" /s "$plugin" ||
      echo "corvina: could not register $plugin (regsvr exit status $?)" >&2
  fi
fi

if [ -z "${CORVINA_APP_FOLDER:-}" ] && [ ! -w "$app/temp" ]; then
  own="${XDG_DATA_HOME:-${HOME:-/tmp}/.local/share}/corvina"
  mkdir -p "$own/Files" "$own/temp" "$own/plugins"
  # link_all FROM TO: links each entry of FROM into TO; what the user has
  # there under the same name (a folder, a file of their own) is kept.
  link_all() {
    for entry in "$1"/* "$1"/.[!.]*; do
      [ -e "$entry" ] || continue
      name=${entry##*/}
      if [ -e "$2/$name" ] && [ ! -L "$2/$name" ]; then continue; fi
      ln -sfn "$entry" "$2/$name"
    done
  }
  link_all "$app" "$own"
  link_all "$app/Files" "$own/Files"
  link_all "$app/plugins" "$own/plugins"
  link_all "$app/temp" "$own/temp"
  export CORVINA_APP_FOLDER="$own"
fi

exec "$app/Corvina" "$@"
