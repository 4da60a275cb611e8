/* Preloaded into the viewer by the scene checks: GLUT never receives the
   idle callback, so a frame is drawn only when GLUT itself asks for one
   (the window was exposed or resized). */
void glutIdleFunc(void (*callback)(void)) { (void)callback; }
