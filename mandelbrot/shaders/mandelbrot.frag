// Escape-time iteration of z -> z^2 + c from z = c, coloured on a seven-band ramp by the number
// of steps taken before |z|^2 reached the threshold.
uniform int MaxIterations;
uniform float Treshold;

void main()
{
    vec4 C = gl_TexCoord[0];
    vec4 Z = C;
    int Iteration = 0;
    vec2 CSq = vec2(C.x * C.x, C.y * C.y);

    // The counter grows on every comparison, the failing one included.
    while (Iteration++ < MaxIterations && CSq.x + CSq.y < Treshold)
    {
        Z.w = CSq.x - CSq.y + C.x;
        Z.y = 2.0 * Z.x * Z.y + C.y;
        Z.x = Z.w;
        CSq = vec2(Z.x * Z.x, Z.y * Z.y);
    }

    float Ratio = float(Iteration) / float(MaxIterations) * 7.0;
    float Rise = Ratio - floor(Ratio);
    float Fall = 1.0 - Rise;
    Ratio = floor(Ratio);

    if (Ratio == 0.0)
        gl_FragColor = vec4(Rise, 0.0, 0.0, 1.0);  // black to red
    else if (Ratio == 1.0)
        gl_FragColor = vec4(1.0, Rise, 0.0, 1.0);  // red to yellow
    else if (Ratio == 2.0)
        gl_FragColor = vec4(Fall, 1.0, 0.0, 1.0);  // yellow to green
    else if (Ratio == 3.0)
        gl_FragColor = vec4(0.0, 1.0, Rise, 1.0);  // green to cyan
    else if (Ratio == 4.0)
        gl_FragColor = vec4(0.0, Fall, 1.0, 1.0);  // cyan to blue
    else if (Ratio == 5.0)
        gl_FragColor = vec4(Rise, 0.0, 1.0, 1.0);  // blue to magenta
    else if (Ratio == 6.0)
        gl_FragColor = vec4(1.0, Rise, 1.0, 1.0);  // magenta to white
    else
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);  // never escaped, or only at the last test
}
