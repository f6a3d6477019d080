# fish completion for dice: the options, and nothing after -s or -t, where a
# number is due.
complete -c dice -f
complete -c dice -o s -x -d 'Number of faces of the die (default 20)'
complete -c dice -o t -x -d 'Number of throws (default 1)'
complete -c dice -o h -d 'Print the usage text'
