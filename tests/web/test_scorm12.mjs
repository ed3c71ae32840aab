// test_scorm12.mjs: the demo's key scripts played whole in a SCORM 1.2 package under a platform.
import { wholePlays } from './platform.mjs';

await wholePlays('1.2');
