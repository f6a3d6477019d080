# fish completion for dice: the options in both forms (-s and --s are the
# same), and nothing after -s or -t, where a number is due.
complete -c dice -f
complete -c dice -o s -l s -x -d 'Number of faces of the die (default 20)'
complete -c dice -o t -l t -x -d 'Number of throws (default 1)'
complete -c dice -o h -l help -d 'Print the usage text'
