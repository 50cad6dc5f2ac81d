# suite_fill FROM TO [replace]: fills the suite directory TO from the complete suite directory FROM
# (the installed one for the quillpad command, the build's for its demo suite directory), making TO
# when it is missing.
#
# The programs (the executable files of FROM) become links to FROM, refreshed when they are links;
# a program of the user's own under such a name stays, unless the third argument is "replace"; the
# forms designer qp is a place for the user's own program, which stays even then. The
# data files are copied once: never over a file of the same name in any letter case (the suite
# finds names without regard to case), and not again after the user deleted it (the names copied
# are kept in TO/.installed-files); a copy stands under its name only once it is whole. Messages go
# to the error output; the status is 1 when something could not be made, written or copied.
suite_fill() {
    fill_from=$1
    fill_to=$2
    fill_programs=${3:-}
    mkdir -p -- "$fill_to" || { suite_fill_fail "cannot make the suite directory $fill_to"; return 1; }
    fill_manifest=$fill_to/.installed-files
    touch -- "$fill_manifest" || { suite_fill_fail "cannot write in the suite directory $fill_to"; return 1; }

    (cd -- "$fill_from" && find . -type f -print) | sort | while IFS= read -r rel; do
        rel=${rel#./}
        source=$fill_from/$rel
        # Walk the directories of the name as they already exist in the suite, in any case.
        target=$fill_to
        rest=$rel
        while [ "${rest#*/}" != "$rest" ]; do
            part=$(suite_fill_any_case "$target" "${rest%%/*}")
            target=$target/$part
            rest=${rest#*/}
            mkdir -p -- "$target" || { suite_fill_fail "cannot make $target"; exit 1; }
        done
        name=$(suite_fill_any_case "$target" "$rest")
        target=$target/$name
        if [ -x "$source" ]; then
            if [ -L "$target" ] || [ ! -e "$target" ] ||
                { [ "$fill_programs" = replace ] && ! suite_fill_users_place "$rel"; }; then
                ln -sfn -- "$source" "$target" || { suite_fill_fail "cannot link $target"; exit 1; }
            fi
            continue
        fi
        grep -qxF -- "$rel" "$fill_manifest" && continue
        if [ ! -e "$target" ] && [ ! -L "$target" ]; then
            # Copied beside the name and renamed into place, so that a copy cut short never stands
            # under the name (it would count as the user's own file from then on). The modification
            # time is the date the forms list shows: kept.
            part=${target%/*}/.suite-fill.part
            { cp --preserve=timestamps -- "$source" "$part" && chmod u+w -- "$part" && mv -f -- "$part" "$target"; } ||
                { rm -f -- "$part"; suite_fill_fail "cannot copy $source to $target"; exit 1; }
        fi
        printf '%s\n' "$rel" >> "$fill_manifest"
    done
}

# True for a program the user may plug in under the shipped one's name: the forms designer.
suite_fill_users_place() {
    case $1 in
    [Qq][Pp]) return 0 ;;
    esac
    return 1
}

suite_fill_fail() {
    echo "${0##*/}: $*" >&2
}

# The entry of directory $1 named $2 in any letter case, or $2 itself when there is none.
suite_fill_any_case() {
    found=$(ls -A -- "$1" 2>/dev/null | grep -ixF -m 1 -- "$2")
    if [ -n "$found" ]; then printf '%s\n' "$found"; else printf '%s\n' "$2"; fi
}
