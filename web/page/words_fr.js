// words_fr.js: the page's words in French, the keys of words.js's English table; a site holds
// it only for a course in that language (lectern-kit web leaves it out of the others).
'use strict';
(window.lecternWordTables = window.lecternWordTables || {}).fr = {
  lesson: 'Leçon : {0}',
  leftAt: 'Vous avez quitté ce cours à la leçon {0}.',
  leftSomewhere: 'Vous avez quitté ce cours à une leçon.',
  resume: 'Reprendre', startAgain: 'Recommencer', playAgain: 'Rejouer', leave: 'Quitter',
  reader: "Lecteur d'écran", enter: 'Entrée', backspace: 'Effacer', esc: 'Échap',
  screen: 'Écran de la leçon', typing: 'Votre réponse',
  turn: "Tournez le téléphone pour agrandir l'écran.",
  hintKeys: 'Tapez au clavier. Ctrl-C quitte le cours ; votre place est gardée.',
  hintTouch: "Touchez l'écran pour taper. Quitter termine le cours ; votre place est gardée.",
  typed: 'Vous avez tapé : {0}',
  stopped: '\nle lecteur s\'est arrêté : {0}\n',
  refused: "Le signet n'a pas pu servir : le cours recommence.",
  fullScreen: 'Plein écran', leaveFullScreen: 'Quitter le plein écran',
  ownWindow: 'Ouvrir dans sa propre fenêtre',
  movedAway: 'Le cours continue dans sa propre fenêtre.',
  blocked: "Le navigateur n'a pas ouvert la fenêtre : autorisez ce site à ouvrir des fenêtres.",
  yourName: 'Votre nom', saveRecord: 'Enregistrer mon relevé',
  saveUnfinished: 'Enregistrer mon relevé inachevé',
  recordWhat: 'Le fichier montre à votre enseignant ce que vous avez fait : remettez-le-lui.',
  nameFirst: "Tapez d'abord votre nom.",
  savedUnread: "La place gardée dans ce cours n'a pas pu être lue : il recommence.",
  platformDown: "La plateforme d'apprentissage n'a pas répondu : vos résultats ne " +
    'peuvent pas être enregistrés ici, et ce passage ne sera pas gardé.',
};
