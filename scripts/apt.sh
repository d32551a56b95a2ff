# Read by the scripts that need apt-get.

# Runs apt-get as root, with its chatter kept back unless it fails.
apt_get() {
    local sudo=() log
    if ((EUID != 0)); then
        echo "Running apt-get $1 through sudo." >&2
        sudo=(sudo)
    fi
    if ! log=$("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q "$@" 2>&1); then
        echo "$log" >&2
        return 1
    fi
}
