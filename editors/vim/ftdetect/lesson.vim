" lesson.vim: lectern lesson sources (.lesson) are of the file type "lesson".
autocmd BufNewFile,BufRead *.lesson setfiletype lesson
