// words_el.js: the page's words in Greek, the keys of words.js's English table; a site holds
// it only for a course in that language (lectern-kit web leaves it out of the others).
'use strict';
(window.lecternWordTables = window.lecternWordTables || {}).el = {
  lesson: 'Ενότητα: {0}',
  leftAt: 'Αφήσατε αυτό το μάθημα στην ενότητα {0}.',
  leftSomewhere: 'Αφήσατε αυτό το μάθημα σε μια ενότητα.',
  resume: 'Συνέχεια', startAgain: 'Από την αρχή', playAgain: 'Ξανά', leave: 'Έξοδος',
  reader: 'Αναγνώστης οθόνης', enter: 'Enter', backspace: 'Διαγραφή', esc: 'Esc',
  screen: 'Οθόνη της ενότητας', typing: 'Η απάντησή σας',
  turn: 'Γυρίστε το τηλέφωνο οριζόντια για μεγαλύτερη οθόνη.',
  hintKeys: 'Πληκτρολογήστε. Το Ctrl-C κλείνει το μάθημα· η θέση σας κρατιέται.',
  hintTouch: 'Αγγίξτε την οθόνη για να γράψετε. Η Έξοδος κλείνει το μάθημα· η θέση σας κρατιέται.',
  typed: 'Γράψατε: {0}',
  stopped: '\nτο μάθημα σταμάτησε: {0}\n',
  refused: 'Ο σελιδοδείκτης δεν ήταν χρήσιμος, οπότε το μάθημα ξεκινά από την αρχή.',
  fullScreen: 'Πλήρης οθόνη', leaveFullScreen: 'Έξοδος από την πλήρη οθόνη',
  ownWindow: 'Άνοιγμα σε δικό του παράθυρο',
  movedAway: 'Το μάθημα συνεχίζεται στο δικό του παράθυρο.',
  blocked: 'Ο φυλλομετρητής δεν άνοιξε το παράθυρο: επιτρέψτε σε αυτόν τον ιστότοπο να ανοίγει παράθυρα.',
  yourName: 'Το όνομά σας', saveRecord: 'Αποθήκευση της καταγραφής μου',
  saveUnfinished: 'Αποθήκευση της ημιτελούς καταγραφής μου',
  recordWhat: 'Το αρχείο δείχνει στον δάσκαλό σας τι κάνατε: παραδώστε το.',
  nameFirst: 'Γράψτε πρώτα το όνομά σας.',
  savedUnread: 'Η θέση που κρατήθηκε σε αυτό το μάθημα δεν διαβάστηκε, οπότε ξεκινά από την αρχή.',
  platformDown: 'Η πλατφόρμα μάθησης δεν απάντησε: τα αποτελέσματά σας δεν μπορούν να αποθηκευτούν εδώ, και αυτή η διαδρομή δεν θα κρατηθεί.',
};
