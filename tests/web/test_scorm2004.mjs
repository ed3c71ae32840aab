// test_scorm2004.mjs: the demo's key scripts played whole in a SCORM 2004 package under a platform.
import { wholePlays } from './platform.mjs';

await wholePlays('2004');
