// test_words.mjs: the page's words in the course's language, as Chromium's accessibility tree
// names them: English, French, German, Polish, Russian and Greek complete (the controls,
// the hint, the lesson, the screen reader's log, the record's name and button), a language
// without a table, and one whose table lacks a key, in English marked lang="en"; the closing
// message clear of its button in each.
import { execFileSync } from 'node:child_process';
import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

const demo = join(t.build, 'courses/demo');
// The words a learner meets, held here apart from the page's table.
const expected = {
  en: { leave: 'Leave', startAgain: 'Start again', reader: 'Screen reader', lesson: 'Lesson: capitals',
        typed: 'You typed: paris', yourName: 'Your name', saveRecord: 'Save my record', playAgain: 'Play again' },
  fr: { leave: 'Quitter', startAgain: 'Recommencer', reader: "Lecteur d'écran", lesson: 'Leçon : capitals',
        typed: 'Vous avez tapé : paris', yourName: 'Votre nom', saveRecord: 'Enregistrer mon relevé', playAgain: 'Rejouer' },
  de: { leave: 'Verlassen', startAgain: 'Neu beginnen', reader: 'Bildschirmleser', lesson: 'Lektion: capitals',
        typed: 'Sie haben getippt: paris', yourName: 'Ihr Name', saveRecord: 'Meinen Nachweis speichern', playAgain: 'Noch einmal' },
  pl: { leave: 'Wyjdź', startAgain: 'Zacznij od nowa', reader: 'Czytnik ekranu', lesson: 'Lekcja: capitals',
        typed: 'Wpisano: paris', yourName: 'Imię i nazwisko', saveRecord: 'Zapisz mój przebieg', playAgain: 'Jeszcze raz' },
  ru: { leave: 'Выйти', startAgain: 'Начать заново', reader: 'Чтение с экрана', lesson: 'Урок: capitals',
        typed: 'Вы ввели: paris', yourName: 'Ваше имя', saveRecord: 'Сохранить мою запись', playAgain: 'Ещё раз' },
  el: { leave: 'Έξοδος', startAgain: 'Από την αρχή', reader: 'Αναγνώστης οθόνης', lesson: 'Ενότητα: capitals',
        typed: 'Γράψατε: paris', yourName: 'Το όνομά σας', saveRecord: 'Αποθήκευση της καταγραφής μου', playAgain: 'Ξανά' },
};

// The demo as a course in `language`, and its site (from the site files in `from`, else
// those of make web); returns the site's address.
function siteIn(language, from = null) {
  const dir = join(t.work, 'words-' + language);
  rmSync(dir, { recursive: true, force: true });
  cpSync(demo, dir, { recursive: true });
  writeFileSync(join(dir, 'charset.lsn'), `charset windows-1252\nlanguage ${language}\n`);
  const site = join(t.work, 'words-site-' + language + (from ? '-partial' : ''));
  rmSync(site, { recursive: true, force: true });
  execFileSync(t.kit, ['web', dir, '--out', site],
               { env: from ? { ...process.env, LECTERN_WEB_DIR: from } : process.env });
  return 'file://' + join(site, 'index.html');
}

// The names of the page's controls and texts, as the accessibility tree gives them.
async function names(page) {
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const by = (role) => nodes.filter((n) => !n.ignored && n.role && n.role.value === role && n.name)
    .map((n) => n.name.value);
  return { buttons: by('button'), checkboxes: by('checkbox'), textboxes: by('textbox'),
           texts: by('StaticText') };
}

// The closing message and its button: whether they meet.
const overlap = () => {
  const a = document.getElementById('message').getBoundingClientRect();
  const b = document.getElementById('again').getBoundingClientRect();
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
};

// Plays y (the first switch) and an answer with the screen reader switch on, then leaves with N after a
// Start again; returns the names at the question and at the closing message.
async function walk(page) {
  await t.settle(page);
  const first = await names(page);
  await page.click('#reader');
  await t.press(page, 'y'.charCodeAt(0));
  await t.settle(page, false);  // past the wait for a habitual Enter
  for (const c of 'paris\r') await t.press(page, c.charCodeAt(0));
  await page.waitForFunction(() => document.getElementById('said').textContent.includes('paris'),
                             { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 200));
  const asked = await names(page);
  await page.click('#anew');
  await t.settle(page);
  await page.focus('.xterm-helper-textarea');
  await t.press(page, 'n'.charCodeAt(0));
  await page.waitForFunction(() => !document.getElementById('closing').hidden, { timeout: 30000 });
  const closing = await names(page);
  return { first, asked, closing, overlap: await page.evaluate(overlap) };
}

await t.withBrowser(async (browser) => {
  for (const [language, want] of Object.entries(expected)) {
    const page = await t.open(browser, siteIn(language));
    const got = await walk(page);
    const where = `${language}`;
    t.check(got.first.buttons.includes(want.leave) && got.first.buttons.includes(want.startAgain) &&
            got.first.checkboxes.includes(want.reader), `${where}: the controls' names`, JSON.stringify(got.first));
    t.check(got.asked.texts.includes(want.lesson), `${where}: the lesson's name`, JSON.stringify(got.asked.texts));
    t.check(got.asked.texts.includes(want.typed), `${where}: the log tells what was typed`, JSON.stringify(got.asked.texts));
    t.check(got.closing.buttons.includes(want.playAgain) && got.closing.buttons.includes(want.saveRecord) &&
            got.closing.textboxes.includes(want.yourName), `${where}: the closing's names`, JSON.stringify(got.closing));
    t.check(got.overlap === false, `${where}: the closing message clear of its button`);
    // Complete: no key of the page's words stands in English.
    const english = await page.evaluate(() => window.lecternWords.keys().filter((k) => window.lecternWords.english(k)));
    t.check(english.length === 0, `${where}: every key in the page's language`, english.join(' '));
    t.check(await page.evaluate(() => document.querySelectorAll('main [lang]').length === 0),
            `${where}: nothing marked as of another language`);
    t.check(page.problems.length === 0, `${where}: page errors`, page.problems.join('\n'));
    await page.evaluate(() => localStorage.clear());  // the switch is kept for the next page
    await page.close();
  }

  // Spanish has no table: every word English, marked so (the name the tree gives stays).
  let page = await t.open(browser, siteIn('es'));
  let got = await walk(page);
  t.check(got.first.buttons.includes('Leave') && got.closing.buttons.includes('Save my record'),
          'es: the English words', JSON.stringify(got));
  const unmarked = await page.evaluate(() => [...document.querySelectorAll('button, label span, #hint, #where')]
    .filter((e) => e.textContent !== '' && e.closest('[lang=en]') === null).map((e) => e.textContent));
  t.check(unmarked.length === 0, 'es: each English word marked lang="en"', JSON.stringify(unmarked));
  t.check(await page.evaluate(() => [...document.querySelectorAll('#said p')]
    .filter((p) => p.textContent.startsWith('You typed')).map((p) => p.lang).join() === 'en'),
  'es: the log\'s English line marked lang="en"');
  await page.evaluate(() => localStorage.clear());
  await page.close();

  // A German table without Leave: that one word in English, marked; the others German.
  const from = join(t.work, 'words-partial-files');
  rmSync(from, { recursive: true, force: true });
  cpSync(join(t.source, 'build-web/site'), from, { recursive: true });
  const script = readFileSync(join(from, 'words_de.js'), 'utf8');
  const cut = script.replace('leave:"Verlassen",', '');
  t.check(cut !== script, 'the German Leave taken out of the site files');
  writeFileSync(join(from, 'words_de.js'), cut);
  page = await t.open(browser, siteIn('de', from));
  await t.settle(page);
  const marks = await page.evaluate(() => ({
    leave: [document.getElementById('leave').textContent, document.getElementById('leave').lang],
    anew: [document.getElementById('anew').textContent, document.getElementById('anew').lang],
  }));
  t.check(JSON.stringify(marks) === JSON.stringify({ leave: ['Leave', 'en'], anew: ['Neu beginnen', ''] }),
          'de without Leave: Leave in English marked so, Start again in German', JSON.stringify(marks));
  await page.close();
});
t.finish();
